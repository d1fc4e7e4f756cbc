// The exchange settings file: what a file's bytes read as, and what is written.
#include "app/forms/exchange_settings.h"

#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The first line is kept as the separator text whatever it says; the lines after it are names,
// kept in file order. A name must match exactly, so "id" and "X " with its trailing blank are
// dropped. Repeats stay, for NotUsed and for other names alike.
TEST(ExchangeSettingsFile, reads_the_separator_line_and_known_names) {
    const struct {
        const char* label;
        std::string bytes;
        // False only for a file without a single line; an empty first line still counts as read.
        bool read;
        std::wstring separator;
        std::vector<std::wstring> names;
    } cases[] = {
        {"tab, LF", "\t\nId\nX\n", true, L"\t", {L"Id", L"X"}},
        {"CR LF", ";\r\nId\r\nY\r\n", true, L";", {L"Id", L"Y"}},
        {"a name, not a character", "Comma\nId\n", true, L"Comma", {L"Id"}},
        {"unknown names dropped", ",\nId\nLatitude\nid\nX \nZ\n", true, L",", {L"Id", L"Z"}},
        {"NotUsed repeats, others too",
         ",\nNotUsed\nNotUsed\nX\nX\n",
         true,
         L",",
         {L"NotUsed", L"NotUsed", L"X", L"X"}},
        {"no last line feed", " \nOccupation time", true, L" ", {L"Occupation time"}},
        // A CR LF is taken off only lines longer than two characters: CR LF alone keeps its CR.
        {"short CR LF line", "\r\nX\r\n", true, L"\r", {L"X"}},
        {"empty separator line", "\nX\n", true, L"", {L"X"}},
        {"empty file", "", false, L"", {}},
    };
    for (const auto& c : cases) {
        // The stream is opened for reading only, so the bytes behind the cast are not changed.
        std::FILE* file = fmemopen(const_cast<char*>(c.bytes.data()), c.bytes.size(), "r");
        // A memory stream of size zero may be refused, depending on the C library, so the empty
        // case reads from an empty temporary file.
        if (c.bytes.empty())
            file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // Fresh settings for each case, so names from the row before cannot pass for a result.
        ExchangeSettings settings;
        EXPECT_EQ(ReadExchangeSettings(file, settings), c.read) << c.label;
        std::fclose(file);
        EXPECT_EQ(settings.separatorLine, c.separator) << c.label;
        EXPECT_EQ(settings.names, c.names) << c.label;
    }
}

TEST(ExchangeSettingsFile, writes_a_line_each_and_reads_it_back) {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltra-xch-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so from here on the string holds the real folder
    // name. The device root must point there before the device paths below are used.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    ASSERT_TRUE(files::SetDeviceRoot(pattern));
    const ExchangeSettings written{L"\t", {L"Id", L"NotUsed", L"NotUsed", L"Occupation time"}};
    ASSERT_TRUE(WriteExchangeSettings(L"\\export.xch", written));
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(L"\\export.xch", bytes));
    // Lines are written with CR LF although LF alone is read as well. The tab line is three bytes
    // long, just enough for its CR to be taken off again on reading.
    EXPECT_EQ(bytes, "\t\r\nId\r\nNotUsed\r\nNotUsed\r\nOccupation time\r\n");
    ExchangeSettings read;
    ASSERT_TRUE(ReadExchangeSettings(L"\\export.xch", read));
    EXPECT_EQ(read.separatorLine, written.separatorLine);
    EXPECT_EQ(read.names, written.names);
    EXPECT_FALSE(ReadExchangeSettings(L"\\missing.xch", read));
    // Writing does not create a missing folder; it fails.
    EXPECT_FALSE(WriteExchangeSettings(L"\\no folder\\export.xch", written));
    std::error_code ignored;
    // The error code overload does not throw, so a failed cleanup does not fail the test.
    std::filesystem::remove_all(pattern, ignored);
}

} // namespace
