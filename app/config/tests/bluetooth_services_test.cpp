/*
 * Checks device strings, the radio switch, the device inquiry, stored PINs and the start of the
 * settings program. The fakes of the radio and the inquiry are static functions with static state,
 * so a test sets that state before each case and passes null at its end to take the fakes out
 * again. Two tests ask the real system instead and skip themselves where it has Bluetooth. The PIN
 * and settings tests change the PIN store and the environment, and undo that before they finish.
 */
#include "app/config/bluetooth_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The address is sought in the last parenthesis, which has to hold exactly twelve hex digits, and
// the channel follows "):". So "Rover (AABBCCDDEEFF):9 (001122334455):3" gives 001122334455 and 3,
// although its name looks like a device string itself. A channel left out reads as 0.
TEST(BluetoothServices, device_string_gives_address_and_channel) {
    const struct {
        const wchar_t* text;
        bool ok;
        uint64_t address;
        int channel;
    } cases[] = {
        {L"GNSS 5 (0011A2B3C4D5):1", true, 0x0011A2B3C4D5ULL, 1},
        {L"rover (0011a2b3c4d5):12", true, 0x0011A2B3C4D5ULL, 12}, // upper-cased first
        {L"(FFFF00000001):3", true, 0xFFFF00000001ULL, 3},         // the cut ends on the 12th digit
        {L"x (001122334455):", true, 0x001122334455ULL, 0},
        {L"no address:1", false, 0, 0},
        {L"GNSS (001122334455:1", false, 0, 0},   // no ")"
        {L"GNSS (001122334455)", false, 0, 0},    // no "):"
        {L"GNSS (00112233445):1", false, 0, 0},   // eleven digits
        {L"GNSS (0011223344556):1", false, 0, 0}, // a 13th digit before ")"
        {L"GNSS (00112233445G):1", false, 0, 0},
        // Names holding parentheses: the address is the last parenthesis, the channel follows it.
        {L"a)b (001122334455):1", true, 0x001122334455ULL, 1},
        {L"Base (north) (001122334455):2", true, 0x001122334455ULL, 2},
        {L"Rover (AABBCCDDEEFF):9 (001122334455):3", true, 0x001122334455ULL, 3},
        {L"GNSS (001122334455):1 (x)", false, 0, 0}, // the last parenthesis is no address
    };
    for (const auto& c : cases) {
        uint64_t address = 0;
        // Starts at -1 because 0 is a real result, for the string that ends in "):".
        int channel = -1;
        EXPECT_EQ(ParseBluetoothDeviceString(c.text, address, channel), c.ok) << std::wstring(c.text).size();
        // The outputs are checked only on success, so the test promises nothing about what a
        // failed parse leaves in them.
        if (c.ok) {
            EXPECT_EQ(address, c.address);
            EXPECT_EQ(channel, c.channel);
        }
    }
}

// The address is padded to twelve digits: 0x00A0B1C2D3E4 keeps its leading zeros, without which
// the string would hold ten digits and no longer parse.
TEST(BluetoothServices, formatted_string_parses_back) {
    const std::wstring text = FormatBluetoothDeviceString(L"Base 2", 0x00A0B1C2D3E4ULL, 1);
    EXPECT_EQ(text, L"Base 2 (00A0B1C2D3E4):1");
    uint64_t address = 0;
    int channel = 0;
    ASSERT_TRUE(ParseBluetoothDeviceString(text, address, channel));
    EXPECT_EQ(address, 0x00A0B1C2D3E4ULL);
    EXPECT_EQ(channel, 1);
}

// Lower-case digits give -1, so a device string has to be upper-cased before its address is read
// digit by digit.
TEST(BluetoothServices, hex_digits_are_upper_case_only) {
    EXPECT_EQ(HexDigitValue(L'0'), 0);
    EXPECT_EQ(HexDigitValue(L'9'), 9);
    EXPECT_EQ(HexDigitValue(L'A'), 10);
    EXPECT_EQ(HexDigitValue(L'F'), 15);
    EXPECT_EQ(HexDigitValue(L'a'), -1);
    EXPECT_EQ(HexDigitValue(L'G'), -1);
}

// A radio whose mode and switch the test chooses.
struct FakeRadio {
    static inline bool readable = true;
    static inline bluetooth::RadioMode mode = bluetooth::RadioMode::Off;
    static inline bool switchable = true;
    static inline int switches = 0;
    // An unreadable radio gives a reason and leaves m untouched, so the caller cannot rely on the
    // mode after a failure.
    static bool Get(bluetooth::RadioMode& m, std::string& error) {
        if (!readable) {
            error = "unreadable";
            return false;
        }
        m = mode;
        return true;
    }
    // Counts the attempt before deciding it, so refused switches show up too. A refusal writes no
    // reason, which the inquiry test relies on: there the error text has to come from the code
    // under test.
    static bool Set(bluetooth::RadioMode m, std::string&) {
        ++switches;
        if (switchable)
            mode = m;
        return switchable;
    }
};

// The number of switches tells a radio that was already on from one that had to be switched. In
// the last case reading still fails after the switch, so the true result has to rest on Set's
// answer and not on a second reading.
TEST(BluetoothServices, radio_is_switched_on_only_when_off) {
    static const BluetoothRadio fake = {FakeRadio::Get, FakeRadio::Set};
    SetBluetoothRadio(&fake);
    const struct {
        bool readable;
        bluetooth::RadioMode mode;
        bool switchable;
        bool on;
        int switches;
    } cases[] = {
        {true, bluetooth::RadioMode::Discoverable, true, true, 0},
        {true, bluetooth::RadioMode::Connectable, false, true, 0},
        {true, bluetooth::RadioMode::Off, true, true, 1},
        {true, bluetooth::RadioMode::Off, false, false, 1},
        {false, bluetooth::RadioMode::Connectable, true, true, 1}, // unreadable counts as off
    };
    for (const auto& c : cases) {
        FakeRadio::readable = c.readable;
        FakeRadio::mode = c.mode;
        FakeRadio::switchable = c.switchable;
        FakeRadio::switches = 0;
        EXPECT_EQ(EnsureBluetoothRadioOn(), c.on);
        EXPECT_EQ(FakeRadio::switches, c.switches);
    }
    FakeRadio::readable = true;
    FakeRadio::mode = bluetooth::RadioMode::Off;
    EXPECT_FALSE(IsBluetoothRadioOn());
    // Connectable is enough to count as on; the radio need not be discoverable.
    FakeRadio::mode = bluetooth::RadioMode::Connectable;
    EXPECT_TRUE(IsBluetoothRadioOn());
    // Takes the fake out again, as the next test asks the system's own radio.
    SetBluetoothRadio(nullptr);
}

TEST(BluetoothServices, radio_is_off_where_the_system_has_no_adapter) {
    std::string error;
    bluetooth::RadioMode mode;
    // The system is asked directly, so the decision to skip does not depend on the functions under
    // test. With an adapter present, the results would depend on the state of the machine.
    if (bluetooth::GetRadioMode(mode, error))
        GTEST_SKIP() << "this system has a Bluetooth adapter";
    EXPECT_FALSE(IsBluetoothRadioOn());
    EXPECT_FALSE(EnsureBluetoothRadioOn());
}

// An inquiry that finds what the test lays out, or fails with its reason.
struct FakeInquiry {
    static inline bool works = true;
    static inline std::vector<bluetooth::FoundDevice> found;
    static inline int seconds = 0;
    // Records the duration it is asked for so that the test can check it. On failure it leaves
    // devices alone and gives only the reason.
    static bool Run(std::vector<bluetooth::FoundDevice>& devices, int s, std::string& error) {
        seconds = s;
        if (!works) {
            error = "Bluetooth inquiry: Connection timed out (errno 110)";
            return false;
        }
        devices = found;
        return true;
    }
};

// Success replaces the list, so "before" is gone; a failure of the radio or of the inquiry leaves
// the list as it was. Each device becomes its name, its address and channel 1, and a name that is
// itself written as an address is kept as it stands.
TEST(BluetoothServices, inquiry_lists_device_strings_on_channel_1_or_leaves_the_list_alone) {
    static const BluetoothRadio fake = {FakeRadio::Get, FakeRadio::Set};
    SetBluetoothRadio(&fake);
    SetBluetoothInquiry(FakeInquiry::Run);
    FakeInquiry::found = {{L"GNSS 5", 0x0011A2B3C4D5ULL}, {L"00:11:22:33:44:56", 0x001122334456ULL}};
    const struct {
        bool switchable, inquiryWorks, ok;
        const char* reason; // part of the error when it fails
    } cases[] = {
        {true, true, true, ""},
        {false, true, false, "cannot be switched on"}, // the fake's switch gives no reason
        {true, false, false, "errno 110"},
    };
    for (const auto& c : cases) {
        // These statics are shared with the radio test, so they are set for each case and the
        // order of the tests does not matter. Starting from Off makes the inquiry depend on the
        // switch.
        FakeRadio::readable = true;
        FakeRadio::mode = bluetooth::RadioMode::Off;
        FakeRadio::switchable = c.switchable;
        FakeInquiry::works = c.inquiryWorks;
        std::vector<std::wstring> devices = {L"before"};
        std::string error;
        EXPECT_EQ(FindBluetoothDevices(devices, &error), c.ok) << c.reason;
        if (c.ok) {
            EXPECT_EQ(devices,
                      (std::vector<std::wstring>{L"GNSS 5 (0011A2B3C4D5):1", L"00:11:22:33:44:56 (001122334456):1"}));
            EXPECT_EQ(FakeInquiry::seconds, 10);
        } else {
            EXPECT_EQ(devices, std::vector<std::wstring>{L"before"});
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    SetBluetoothInquiry(nullptr);
    SetBluetoothRadio(nullptr);
}

// Runs without fakes. The probe opens a socket of the Bluetooth family directly; where that works,
// the failure expected here would not occur.
TEST(BluetoothServices, inquiry_fails_with_the_system_reason_where_the_kernel_has_no_bluetooth) {
    const int probe = ::socket(AF_BLUETOOTH, SOCK_STREAM, 3);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this kernel has Bluetooth";
    }
    std::vector<std::wstring> devices = {L"kept"};
    std::string error;
    EXPECT_FALSE(FindBluetoothDevices(devices, &error));
    EXPECT_EQ(devices, std::vector<std::wstring>{L"kept"});
    EXPECT_NE(error.find("Bluetooth"), std::string::npos) << error;
    // On Linux errno 97 says that the address family is not supported, so the system's own reason
    // has to reach the caller.
    EXPECT_NE(error.find("errno 97"), std::string::npos) << error;
}

// The limit of 16 counts bytes in the code page: sixteen digits pass and seventeen fail, and the
// euro sign takes one byte, 0x80, where UTF-8 would take three. An empty PIN succeeds although
// none is stored.
TEST(BluetoothServices, pins_are_kept_in_the_code_page_checked_and_revoked_by_device_string) {
    const std::wstring device = L"Rover (0011A2B3C4E1):1";
    const bluetooth::Address address = 0x0011A2B3C4E1ULL;
    const struct {
        const wchar_t* device;
        const wchar_t* pin;
        bool ok;
        const char* kept; // null: nothing kept afterwards
    } cases[] = {
        {device.c_str(), L"", true, nullptr},                   // empty: nothing done
        {L"Rover (0011A2B3C4E1:1", L"1234", false, nullptr},    // the string does not parse
        {device.c_str(), L"12345678901234567", false, nullptr}, // 17 bytes: more than a pairing carries
        {device.c_str(), L"1234567890123456", true, "1234567890123456"},
        {device.c_str(), L"12\u20ac", true, "12\x80"}, // the code page's byte (Windows-1252)
    };
    for (const auto& c : cases) {
        // Without this, a PIN kept by an earlier case could be taken for this one's result.
        bluetooth::RevokePin(address);
        EXPECT_EQ(SetBluetoothPin(c.device, c.pin), c.ok) << std::wstring(c.pin).size();
        std::string pin;
        EXPECT_EQ(bluetooth::StoredPin(address, pin), c.kept != nullptr);
        if (c.kept) {
            EXPECT_EQ(pin, c.kept);
        }
    }
    // The last case left a PIN stored, so this call removes a real one, and the second call below
    // finds nothing.
    EXPECT_TRUE(RevokeBluetoothPin(device));
    std::string pin;
    EXPECT_FALSE(bluetooth::StoredPin(address, pin));
    EXPECT_TRUE(RevokeBluetoothPin(device)) << "nothing kept still counts as revoked";
    EXPECT_FALSE(RevokeBluetoothPin(L"Rover (0011A2B3C4E1)")) << "no channel: the string does not parse";
}

// Runs the settings program the environment names, or the default one found on PATH.
TEST(BluetoothServices, settings_applet_is_the_program_named_or_blueman_manager_on_path) {
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("veltra-bt-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Writes an executable script that creates a marker with its own name plus ".ran", so the
    // marker tells which of the two programs was started.
    const auto script = [&](const char* name) {
        const fs::path path = dir / name;
        std::ofstream(path) << "#!/bin/sh\ntouch '" << (dir / name).string() << ".ran'\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    };
    const fs::path custom = script("my-settings"), fallback = script("blueman-manager");
    // Copied into a string because the setenv that follows may invalidate the pointer from getenv.
    // The test directory goes in front, so its blueman-manager is found before an installed one;
    // the old entries stay so that the scripts still find touch.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    const struct {
        const char* named; // null: unset
        bool ok;
        fs::path ran;
    } cases[] = {
        {custom.c_str(), true, custom},       // a path
        {"my-settings", true, custom},        // a bare name is looked up on PATH
        {nullptr, true, fallback},            // unset: the default
        {"", true, fallback},                 // empty: the default
        {"/nonexistent/settings", false, {}}, // nothing to start
    };
    for (const auto& c : cases) {
        // Both markers are removed before each case, or one left by an earlier case would pass for
        // a new start.
        fs::remove(custom.string() + ".ran");
        fs::remove(fallback.string() + ".ran");
        if (c.named)
            ::setenv("VELTRA_BLUETOOTH_SETTINGS", c.named, 1);
        else
            ::unsetenv("VELTRA_BLUETOOTH_SETTINGS");
        EXPECT_EQ(OpenBluetoothSettingsApplet(), c.ok) << (c.named ? c.named : "(unset)");
        if (c.ok) {
            const fs::path marker = c.ran.string() + ".ran";
            // Polls for at most 400 * 25 ms = 10 seconds.
            for (int i = 0; i < 400 && !fs::exists(marker); ++i) // the started program runs on its own
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            EXPECT_TRUE(fs::exists(marker)) << marker;
        }
    }
    ::unsetenv("VELTRA_BLUETOOTH_SETTINGS");
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
}

} // namespace
