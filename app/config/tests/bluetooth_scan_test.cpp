// The handheld's Bluetooth scan and PIN dialogs, offscreen, on a fake radio and a fake inquiry.
#include "app/config/bluetooth_services.h"
#include "app/config/links/bluetooth_scan.h"
#include "app/config/links/link_resources.h"
#include "app/forms/tests/page_picture.h"
#include "link_forms_fixture.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/modal_hooks.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Texts = std::vector<std::wstring>;

// Device strings carry the name, the address in twelve hex digits and the channel. kRoverBAddress
// has to match the address in kRoverB, since PINs are stored and looked up by address.
const std::wstring kRoverA = L"Rover A (0011A2B3C4D5):1";
const std::wstring kRoverB = L"Rover B (0011A2B3C4D6):1";
const std::wstring kBase = L"Base (0011A2B3C4D7):1";
constexpr bluetooth::Address kRoverBAddress = 0x0011A2B3C4D6ULL;

// The state is static because Get and Set are static functions that carry no object. An absent
// adapter makes both fail, whatever switchable says.
struct Radio {
    static inline bool present = true; // false: no adapter, so no mode to read or set
    static inline bool switchable = true;
    static inline bluetooth::RadioMode mode = bluetooth::RadioMode::Off;
    static bool Get(bluetooth::RadioMode& m, std::string&) {
        m = mode;
        return present;
    }
    static bool Set(bluetooth::RadioMode m, std::string&) {
        if (present && switchable)
            mode = m;
        return present && switchable;
    }
};

// Run fills the list with found and only then reports failure through its result; runs counts each
// call, failed ones too.
struct Inquiry {
    static inline std::vector<bluetooth::FoundDevice> found;
    static inline int runs = 0;
    static inline bool fails = false;
    static bool Run(std::vector<bluetooth::FoundDevice>& devices, int, std::string&) {
        ++runs;
        devices = found;
        return !fails;
    }
};

class BluetoothScanTest : public LinkFormsTest {
protected:
    // The base fixture is set up first and torn down last. The radio table is static because
    // SetBluetoothRadio is given a pointer to it, which has to stay valid after SetUp returns. The
    // fakes' state outlives a test, so it is reset here.
    void SetUp() override {
        LinkFormsTest::SetUp();
        static const BluetoothRadio radio = {Radio::Get, Radio::Set};
        SetBluetoothRadio(&radio);
        SetBluetoothInquiry(Inquiry::Run);
        Radio::present = true;
        Radio::switchable = true;
        Radio::mode = bluetooth::RadioMode::Off;
        Inquiry::fails = false;
        Inquiry::found = {{L"Rover A", 0x0011A2B3C4D5ULL}, {L"Rover B", kRoverBAddress}, {L"Base", 0x0011A2B3C4D7ULL}};
        Inquiry::runs = 0;
        // A PIN kept for Rover B would change what a later test finds stored, so it is revoked
        // before and after each test.
        bluetooth::RevokePin(kRoverBAddress);
    }
    void TearDown() override {
        bluetooth::RevokePin(kRoverBAddress);
        SetBluetoothInquiry(nullptr);
        SetBluetoothRadio(nullptr);
        LinkFormsTest::TearDown();
    }

    // Shows the scan modally; `onScan` acts in it, `onPin` in each PIN dialog it opens.
    int Show(CBluetoothScan& scan, const std::function<void(CBluetoothScan&)>& onScan,
             const std::function<void(CPinCode&)>& onPin = {}) {
        // The hook is called for the scan and also for a PIN dialog that the scan opens, so the
        // dialog's type picks the callback. It stays installed only until Show returns. PIN
        // dialogs are counted even when onPin is empty.
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (auto* pin = dynamic_cast<CPinCode*>(&d)) {
                ++pinDialogs_;
                if (onPin)
                    onPin(*pin);
            } else if (auto* s = dynamic_cast<CBluetoothScan*>(&d)) {
                onScan(*s);
            }
        });
        return scan.DoModal();
    }
    // Returns the texts in list order, so comparisons check the order as well as the content.
    static Texts Listed(const ui::Dialog& d) {
        Texts texts;
        auto* list = d.ItemAs<ui::ListBox>(IDC_BTH_DEVICES);
        for (int i = 0; i < list->GetCount(); ++i)
            texts.push_back(list->GetText(i));
        return texts;
    }
    int pinDialogs_ = 0;
};

// The fake finds Rover A too, but it is in the known list, so two of the three devices remain. The
// inquiry starts only when events are processed: the callback sees 0 runs before ProcessEvents and
// 1 after it.
TEST_F(BluetoothScanTest, the_scan_runs_once_the_dialog_is_up_and_leaves_known_devices_out) {
    const Texts known = {kRoverA};
    CBluetoothScan scan(&known);
    Show(scan, [&](CBluetoothScan& s) {
        EXPECT_EQ(Inquiry::runs, 0) << "the inquiry waits for the dialog to be on screen";
        ui::ProcessEvents();
        EXPECT_EQ(Inquiry::runs, 1);
        EXPECT_EQ(Radio::mode, bluetooth::RadioMode::Connectable) << "the radio was switched on for it";
        EXPECT_EQ(Listed(s), (Texts{kRoverB, kBase}));
        EXPECT_EQ(s.ItemAs<ui::ListBox>(IDC_BTH_DEVICES)->GetCurSel(), 0);
        EXPECT_TRUE(TakePicture(s, "bluetooth_scan.png"));
        // Rescan lists afresh rather than adding to the list.
        s.ItemAs<ui::ListBox>(IDC_BTH_DEVICES)->SetCurSel(1);
        s.PressButton(IDC_BTH_RESCAN);
        EXPECT_EQ(Inquiry::runs, 2);
        EXPECT_EQ(Listed(s), (Texts{kRoverB, kBase}));
        EXPECT_EQ(s.ItemAs<ui::ListBox>(IDC_BTH_DEVICES)->GetCurSel(), 0);
    });
}

// Each case starts with PIN 0000 stored, so the store afterwards tells untouched, replaced and
// revoked apart. For the cancelled case pinEnds is false because the callback returns before it
// reads IsEnded.
TEST_F(BluetoothScanTest, add_selected_ends_only_when_the_pin_dialog_ends_with_ok) {
    const struct {
        const char* label;
        const wchar_t* pin; // null: the PIN dialog is cancelled
        bool pinEnds;       // the PIN dialog closes on its OK
        bool scanEnds;
        const char* kept; // the PIN kept for Rover B afterwards; null for none
    } cases[] = {
        {"cancel", nullptr, false, false, "0000"},
        {"a PIN", L"1234", true, true, "1234"},
        {"an empty PIN revokes", L"", true, true, nullptr},
        // The old PIN is revoked before the new one is refused.
        {"a PIN over 16 bytes", L"12345678901234567", false, false, nullptr},
    };
    const Texts known = {kRoverA};
    for (const auto& c : cases) {
        ASSERT_TRUE(bluetooth::StorePin(kRoverBAddress, "0000"));
        CBluetoothScan scan(&known);
        bool pinEnded = false, scanEnded = true;
        const int result = Show(
            scan,
            [&](CBluetoothScan& s) {
                ui::ProcessEvents();
                // The PIN dialog opens and finishes inside this call, so the next line sees
                // whether its result also ended the scan dialog.
                s.PressButton(ui::IdOk); // Rover B, the first new device, is selected
                scanEnded = s.IsEnded();
                if (!scanEnded) {
                    EXPECT_EQ(Listed(s), (Texts{kRoverB, kBase})) << c.label << ": the list stays";
                }
            },
            [&](CPinCode& pin) {
                EXPECT_EQ(pin.Item(IDC_PIN_DEVICE)->GetText(), kRoverB) << c.label;
                if (c.pin == nullptr) {
                    pin.PressButton(ui::IdCancel);
                    return;
                }
                pin.ItemAs<ui::Edit>(IDC_PIN_CODE)->TypeText(c.pin);
                pin.PressButton(ui::IdOk);
                pinEnded = pin.IsEnded();
            });
        EXPECT_EQ(pinDialogs_, 1) << c.label;
        // The count belongs to the fixture and would otherwise run on into the next case.
        pinDialogs_ = 0;
        EXPECT_EQ(pinEnded, c.pinEnds) << c.label;
        EXPECT_EQ(scanEnded, c.scanEnds) << c.label;
        EXPECT_EQ(result == ui::IdOk, c.scanEnds) << c.label;
        // chosen stays empty unless the scan dialog ended with OK, so a refused or cancelled PIN
        // leaves no device picked.
        EXPECT_EQ(scan.chosen, c.scanEnds ? kRoverB : L"") << c.label;
        std::string pin;
        EXPECT_EQ(bluetooth::StoredPin(kRoverBAddress, pin), c.kept != nullptr) << c.label;
        if (c.kept) {
            EXPECT_EQ(pin, c.kept) << c.label;
        }
    }
}

// OK is pressed on an empty list. The dialog has to stay open without a PIN dialog, and the only
// message box has to be the one that gives the scan's reason, so the button adds none of its own.
TEST_F(BluetoothScanTest, an_empty_list_says_why_and_add_does_nothing) {
    const struct {
        const char* label;
        bool present, switchable, inquiryFails, inRange;
        Texts known;
        const wchar_t* told;
    } cases[] = {
        {"every device known", true, true, false, true, {kRoverA, kRoverB, kBase}, L"No new Bluetooth devices found."},
        {"nothing in range", true, true, false, false, {}, L"No new Bluetooth devices found."},
        {"the radio stays off", true, false, false, true, {}, L"Bluetooth is off and cannot be switched on."},
        {"no adapter", false, false, false, true, {}, L"No Bluetooth adapter found."},
        {"the inquiry cannot run", true, true, true, true, {}, L"Bluetooth scan failed."},
    };
    for (const auto& c : cases) {
        Radio::present = c.present;
        Radio::switchable = c.switchable;
        // Each case starts with the radio off, which makes the scan try to switch it on; otherwise
        // a refused switch would never come into play.
        Radio::mode = bluetooth::RadioMode::Off;
        Inquiry::fails = c.inquiryFails;
        if (!c.inRange)
            Inquiry::found.clear();
        ui::MessageBoxRecorder boxes;
        CBluetoothScan scan(&c.known);
        // Starts as true so that the check after Show fails if the callback never runs.
        bool ended = true;
        Show(scan, [&](CBluetoothScan& s) {
            ui::ProcessEvents();
            EXPECT_TRUE(Listed(s).empty()) << c.label;
            s.PressButton(ui::IdOk);
            ended = s.IsEnded();
        });
        EXPECT_FALSE(ended) << c.label;
        EXPECT_EQ(pinDialogs_, 0) << c.label;
        ASSERT_EQ(boxes.Calls().size(), 1u) << c.label;
        EXPECT_EQ(boxes.Calls()[0].text, c.told) << c.label;
    }
}

TEST_F(BluetoothScanTest, the_pin_dialog_masks_the_pin_and_stays_open_for_a_device_that_does_not_parse) {
    {
        // The enclosing braces remove this hook before the next one is installed. The PIN stored
        // here stays until TearDown revokes it.
        CPinCode pin(kRoverB);
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            d.ItemAs<ui::Edit>(IDC_PIN_CODE)->TypeText(L"8642");
            EXPECT_TRUE(TakePicture(d, "pin_code.png"));
            d.PressButton(ui::IdOk);
        });
        EXPECT_EQ(pin.DoModal(), ui::IdOk);
        std::string kept;
        ASSERT_TRUE(bluetooth::StoredPin(kRoverBAddress, kept));
        EXPECT_EQ(kept, "8642");
    }
    // The device text used below has no parenthesis and so yields no address. A PIN for it cannot
    // be stored, which keeps the dialog open, while an empty PIN closes it.
    const struct {
        const wchar_t* pin;
        bool ends;
    } cases[] = {{L"1234", false}, {L"", true}}; // an empty PIN closes whatever the revoke answered
    for (const auto& c : cases) {
        CPinCode pin(L"Rover without address");
        bool ended = false;
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            d.ItemAs<ui::Edit>(IDC_PIN_CODE)->TypeText(c.pin);
            d.PressButton(ui::IdOk);
            ended = d.IsEnded();
        });
        pin.DoModal();
        // Labels the case by the PIN's length, 4 or 0, since a wide string does not print as text
        // on a narrow stream.
        EXPECT_EQ(ended, c.ends) << std::wstring(c.pin).size();
    }
}

TEST_F(BluetoothScanTest, the_settings_button_starts_the_desktop_settings_program) {
    namespace fs = std::filesystem;
    // The script's only act is to create the marker, which proves that the program really ran and
    // not just that the button took the press.
    const fs::path program = fs::path(root_) / "bt-settings", marker = fs::path(root_) / "bt-settings.ran";
    // The temporary stream closes the file at the end of the statement, so the script is complete
    // before it is made executable and started.
    std::ofstream(program) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    ::setenv("VELTRA_BLUETOOTH_SETTINGS", program.c_str(), 1);
    CBluetoothScan scan(nullptr);
    Show(scan, [&](CBluetoothScan& s) {
        ui::ProcessEvents();
        s.PressButton(IDC_BTH_SETTINGS);
        EXPECT_FALSE(s.IsEnded());
    });
    ::unsetenv("VELTRA_BLUETOOTH_SETTINGS");
    // Waits up to 400 * 25 ms = 10 seconds and stops as soon as the marker appears.
    for (int i = 0; i < 400 && !fs::exists(marker); ++i) // the program runs on its own
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(fs::exists(marker));

    // Without such a program the button says so instead of doing nothing.
    ::setenv("VELTRA_BLUETOOTH_SETTINGS", (fs::path(root_) / "no-such-program").c_str(), 1);
    // The fake inquiry still finds three devices, so the scan itself has nothing to report and the
    // single box counted below comes from the button.
    ui::MessageBoxRecorder boxes;
    CBluetoothScan without(nullptr);
    Show(without, [&](CBluetoothScan& s) {
        ui::ProcessEvents();
        s.PressButton(IDC_BTH_SETTINGS);
    });
    ::unsetenv("VELTRA_BLUETOOTH_SETTINGS");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"Cannot open the Bluetooth settings.");
}

} // namespace
