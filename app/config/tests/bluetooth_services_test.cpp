#include "app/config/bluetooth_services.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
        int channel = -1;
        EXPECT_EQ(ParseBluetoothDeviceString(c.text, address, channel), c.ok) << std::wstring(c.text).size();
        if (c.ok) {
            EXPECT_EQ(address, c.address);
            EXPECT_EQ(channel, c.channel);
        }
    }
}

TEST(BluetoothServices, formatted_string_parses_back) {
    const std::wstring text = FormatBluetoothDeviceString(L"Base 2", 0x00A0B1C2D3E4ULL, 1);
    EXPECT_EQ(text, L"Base 2 (00A0B1C2D3E4):1");
    uint64_t address = 0;
    int channel = 0;
    ASSERT_TRUE(ParseBluetoothDeviceString(text, address, channel));
    EXPECT_EQ(address, 0x00A0B1C2D3E4ULL);
    EXPECT_EQ(channel, 1);
}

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
    static bool Get(bluetooth::RadioMode& m, std::string& error) {
        if (!readable) {
            error = "unreadable";
            return false;
        }
        m = mode;
        return true;
    }
    static bool Set(bluetooth::RadioMode m, std::string&) {
        ++switches;
        if (switchable)
            mode = m;
        return switchable;
    }
};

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
    FakeRadio::mode = bluetooth::RadioMode::Connectable;
    EXPECT_TRUE(IsBluetoothRadioOn());
    SetBluetoothRadio(nullptr);
}

TEST(BluetoothServices, radio_is_off_where_the_system_has_no_adapter) {
    std::string error;
    bluetooth::RadioMode mode;
    if (bluetooth::GetRadioMode(mode, error))
        GTEST_SKIP() << "this system has a Bluetooth adapter";
    EXPECT_FALSE(IsBluetoothRadioOn());
    EXPECT_FALSE(EnsureBluetoothRadioOn());
}

} // namespace
