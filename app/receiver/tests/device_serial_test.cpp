/*
 * Checks reading the device serial number from a file below the device root, and converting text
 * between wide characters and code pages. The fixture points the device root at a fresh temporary
 * directory once for its suite; its tests then write or remove the NVS0 file there before they ask
 * for the number. The conversion test needs no fixture and works on small local buffers.
 */
#include "app/receiver/device_serial.h"

#include "platform/files/device_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class DeviceSerial : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/veltra-serial-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // Must exist before WriteSerial runs: an ofstream creates a file but not its directory.
        std::filesystem::create_directories(root_ + "/Devices");
        files::SetDeviceRoot(root_);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the number is read.
    void WriteSerial(const std::string& text) { std::ofstream(root_ + "/Devices/NVS0") << text; }
    void RemoveSerial() { std::filesystem::remove(root_ + "/Devices/NVS0"); }
    static std::string root_;
};
std::string DeviceSerial::root_;

TEST_F(DeviceSerial, reads_the_serial_number_cut_to_32_characters) {
    const struct {
        std::string file;
        const wchar_t* expected;
    } cases[] = {
        {"0204A1B2C3\n", L"0204A1B2C3"},
        {std::string(32, '7') + "\n", L"77777777777777777777777777777777"},
        {std::string(40, '9') + "\n", L"99999999999999999999999999999999"},
    };
    for (const auto& k : cases) {
        WriteSerial(k.file);
        // Room for 32 characters and the terminating zero; the 40 nines of the last case must be
        // cut to fit.
        wchar_t buffer[33];
        ASSERT_TRUE(GetDeviceSerialNumber(buffer)) << k.file;
        EXPECT_STREQ(buffer, k.expected);
    }
}

TEST_F(DeviceSerial, reports_no_serial_number_without_the_device) {
    RemoveSerial();
    // Old text in the buffer shows that a failed read empties it.
    wchar_t buffer[33] = L"old";
    EXPECT_FALSE(GetDeviceSerialNumber(buffer));
    EXPECT_STREQ(buffer, L"");
}

TEST(TextConversion, converts_whole_texts_or_reports_null) {
    char narrow[8] = "keep";
    EXPECT_EQ(WideToMultiByte(narrow, nullptr, sizeof narrow, kAnsiCodePage), nullptr);
    EXPECT_STREQ(narrow, "keep") << "a null text leaves the buffer alone";
    EXPECT_EQ(WideToMultiByte(narrow, L"", sizeof narrow, kAnsiCodePage), narrow);
    EXPECT_STREQ(narrow, "");
    EXPECT_EQ(WideToMultiByte(narrow, L"Gr\u00fc\u00dfe", sizeof narrow, kAnsiCodePage), narrow);
    // The literal is split because a hex escape would otherwise take the following "e" as another
    // digit.
    EXPECT_STREQ(narrow, "Gr\xfc\xdf"
                         "e");
    // Eight characters and the zero need nine places, one more than the buffer has.
    EXPECT_EQ(WideToMultiByte(narrow, L"12345678", sizeof narrow, kAnsiCodePage), nullptr) << "no room for the zero";

    wchar_t wide[8];
    EXPECT_EQ(MultiByteToWide(wide,
                              "Gr\xfc\xdf"
                              "e",
                              8, kAnsiCodePage),
              wide);
    EXPECT_STREQ(wide, L"Gr\u00fc\u00dfe");
    // The code page argument matters: byte E9 is a capital theta in 437 but an accented e in
    // Windows-1252.
    EXPECT_EQ(MultiByteToWide(wide, "\xe9", 8, 437), wide);
    EXPECT_STREQ(wide, L"\u0398");
    EXPECT_EQ(MultiByteToWide(wide, "abcdefgh", 8, kAnsiCodePage), nullptr);
}

} // namespace
