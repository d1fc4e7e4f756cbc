/*
 * Checks RawDataLog, which keeps a text log beside a raw data file: how its name is derived, how
 * lines are formatted, when they reach the disk and what a failed open leaves behind. Tests that
 * write files call Root() first, since it maps device paths such as \Storage Card onto a temporary
 * folder. They then read the result back through files::ReadBinaryFile with the same device paths.
 */
#include "app/receiver/raw_companion_log.h"

#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The static's initialiser runs once per process, so the tests share one folder and the device
// root is set a single time.
std::string Root() {
    static const std::string root = [] {
        char pattern[] = "/tmp/veltra-companion-XXXXXX";
        const std::string path = ::mkdtemp(pattern);
        std::filesystem::create_directories(path + "/Storage Card");
        files::SetDeviceRoot(path);
        return path;
    }();
    return root;
}

TEST(RawDataLog, companion_name_follows_the_raw_data_file) {
    // A capital G at the start of the file name becomes A and the rest stays. Other names, a
    // lower-case g among them, lose everything from their first dot and get .crw; the dot in the
    // folder \data.old does not count.
    const struct {
        const wchar_t* raw;
        const wchar_t* companion;
    } cases[] = {
        {L"\\Storage Card\\G0123A15.123", L"\\Storage Card\\A0123A15.123"},
        {L"\\Storage Card\\B0123.15", L"\\Storage Card\\B0123.crw"},
        {L"RAWFILE", L"RAWFILE.crw"},
        {L"\\data.old\\file.tar.gz", L"\\data.old\\file.crw"},
        {L"\\My Documents\\g0123.zeb", L"\\My Documents\\g0123.crw"},
        {L"/card/G1", L"/card/A1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RawDataLog::CompanionFileName(c.raw), c.companion) << std::wstring(c.raw).size();
    EXPECT_EQ(RawDataLog::CompanionFileName(L"\\" + std::wstring(300, L'x')).size(), 259u);
}

TEST(RawDataLog, lines_are_written_in_the_c_locale_with_crlf) {
    Root();
    RawDataLog log;
    EXPECT_FALSE(log.Open(L""));
    ASSERT_TRUE(log.Open(L"\\Storage Card\\G0123A15.123"));
    // The last argument picks the coordinate format: true gives eight decimals, false three.
    // Seconds are rounded, so 345600.6 and 345601.4 both print as 345601.
    EXPECT_TRUE(log.WriteLine(1890, 345600.6, 13.123456789, 52.5, 40.1234, 12, 1.8, 0, 0, true));
    EXPECT_TRUE(log.WriteLine(1890, 345601.4, 500000.12345, 5800000.5, 1.5, 0, 2, 2, 135, false));
    log.Close();
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(L"\\Storage Card\\A0123A15.123", bytes));
    EXPECT_EQ(bytes, "1890,345601,13.12345679,52.50000000,40.123,12,1.800,0.000,0.0\r\n"
                     "1890,345601,500000.123,5800000.500,1.500,0,2.000,2.000,135.0\r\n");

    // Opening the same name again empties the file.
    ASSERT_TRUE(log.Open(L"\\Storage Card\\G0123A15.123"));
    log.Close();
    ASSERT_TRUE(files::ReadBinaryFile(L"\\Storage Card\\A0123A15.123", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(RawDataLog, every_601st_line_flushes_and_a_flush_resets_the_count) {
    Root();
    RawDataLog log;
    ASSERT_TRUE(log.Open(L"\\Storage Card\\B1.15"));
    for (int i = 0; i < 600; ++i)
        log.WriteLine(1, i, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(log.LinesSinceFlush(), 600);
    log.WriteLine(1, 600, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(log.LinesSinceFlush(), 0);
    // The log is still open here, so Close has no part in putting the lines on disk.
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(L"\\Storage Card\\B1.crw", bytes));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 601) << "the flush put every line on disk";
    log.WriteLine(1, 601, 0, 0, 0, 0, 0, 0, 0, false);
    log.Flush();
    EXPECT_EQ(log.LinesSinceFlush(), 0);
}

TEST(RawDataLog, a_file_that_cannot_be_created_leaves_the_log_closed_and_failed) {
    Root();
    RawDataLog log;
    EXPECT_FALSE(log.Open(L"\\No Such Folder\\G1.zeb"));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_TRUE(log.WriteFailed());
    EXPECT_FALSE(log.WriteLine(1, 0, 0, 0, 0, 0, 0, 0, 0, false));
    // Close also clears the failure mark, although no file was opened.
    log.Close();
    EXPECT_FALSE(log.WriteFailed());
}

} // namespace
