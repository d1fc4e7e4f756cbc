/*
 * Checks port resolution and serial number reading against real files and symbolic links in a
 * temporary device root. The fixture creates the Devices folder and one file that plays the serial
 * device; each test then adds the links or contents it needs and calls the public functions.
 */
#include "platform/devices/device_names.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DeviceNamesTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        fs::create_directories(Host("Devices"));
        WriteHost("tty-sim", "");
    }
    // symlink does not look at its target, so this can also make a dangling link. The ASSERT
    // leaves only this helper, not the test that called it.
    void Link(const std::string& target, const std::string& name) const {
        ASSERT_EQ(symlink(target.c_str(), Host("Devices/" + name).c_str()), 0);
    }
};

TEST_F(DeviceNamesTest, ports_resolve_through_their_links_in_any_spelling) {
    Link(Host("tty-sim"), "COM2");
    Link("../tty-sim", "COM7");    // relative to the Devices folder
    WriteHost("Devices/COM9", ""); // a plain file or FIFO stands for a port too
    struct Case {
        const wchar_t* port;
        std::string expected;
    } cases[] = {
        {L"COM2:", Host("tty-sim")},
        {L"com2", Host("tty-sim")},
        {L"COM7:", Host("Devices/../tty-sim")},
        {L"Com9:", Host("Devices/COM9")},
    };
    for (const auto& c : cases) {
        std::string host;
        ASSERT_TRUE(devices::ResolvePort(c.port, host)) << testing::PrintToString(std::wstring(c.port));
        // Both sides are made canonical because ResolvePort joins a relative link as text and
        // leaves the ".." in the path.
        EXPECT_EQ(fs::canonical(host), fs::canonical(c.expected));
    }
}

TEST_F(DeviceNamesTest, dangling_missing_or_malformed_ports_do_not_resolve) {
    Link(Host("unplugged"), "COM3");
    Link(Host("Devices"), "COM4"); // a folder is no port
    // COM3 dangles, COM4 leads to a folder and COM5 has no entry. The others fail on their form:
    // no index, two letters, a letter after the index, no letters, and an empty name.
    const wchar_t* ports[] = {L"COM3:", L"COM4:", L"COM5:", L"COM:", L"CO2:", L"COM2x:", L"..:", L""};
    for (const wchar_t* port : ports) {
        // The preset value shows that a failed call leaves the caller's string alone.
        std::string host = "untouched";
        EXPECT_FALSE(devices::ResolvePort(port, host)) << testing::PrintToString(std::wstring(port));
        EXPECT_EQ(host, "untouched");
    }
}

TEST_F(DeviceNamesTest, serial_number_is_the_trimmed_first_line_of_nvs0) {
    struct Case {
        const char* contents;
        bool found;
        const char* serial;
    } cases[] = {
        {"  SN-4711 \r\nsecond line\n", true, "SN-4711"},
        {"A1", true, "A1"},
        {" \r\n", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        WriteHost("Devices/NVS0", c.contents);
        // Declared anew for each case, so a serial found earlier cannot show up in a case that
        // should find none.
        std::string serial;
        EXPECT_EQ(devices::ReadSerialNumber(serial), c.found) << c.contents;
        EXPECT_EQ(serial, c.serial);
    }
    // A missing file must fail just like the empty one above.
    fs::remove(Host("Devices/NVS0"));
    std::string serial;
    EXPECT_FALSE(devices::ReadSerialNumber(serial));
}

} // namespace
