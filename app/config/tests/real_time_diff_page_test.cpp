// The rover's corrections link page end to end: the page in a sheet, the link sheets answered as a
// user would, the simulated receiver behind the driver; each kind's sentences checked in order.
#include "app/config/links/bluetooth_long_range_sheet.h"
#include "app/config/links/dialing_dialog.h"
#include "app/config/links/gsm_config_sheet.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/other_config_sheet.h"
#include "app/config/links/real_time_diff_page.h"
#include "app/config/links/uhf_config_sheet.h"
#include "link_forms_fixture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/modal_hooks.h"
#include "simulated_receiver.h"

#include <QCoreApplication>

#include <functional>
#include <map>
#include <typeindex>

namespace {

using Commands = std::vector<std::string>;
using simreceiver::ReceiverState;
using simreceiver::SimConfig;

// Settings for one simulated receiver at one epoch a second. `preset` changes the receiver's state
// so that the page already finds it when it opens. The model decides the link kinds on offer: the
// tests below expect four for model 5 and five for model 9.
SimConfig Config(int model = 5, std::function<void(ReceiverState&)> preset = {}) {
    SimConfig config;
    config.model = model;
    config.rate = 1;
    config.preset = std::move(preset);
    return config;
}

// Answers for the dialogs an action opens, by their type; the page's own sheet gets `onPage`.
class Answers {
public:
    // Stores the answer under the dialog's type and wraps it to take the base class. The cast down
    // is valid because Answer calls it only for a dialog of exactly that type. A second answer for
    // the same type replaces the first.
    template <class D> Answers& On(std::function<void(D&)> answer) {
        answers_[typeid(D)] = [answer](ui::Dialog& d) { answer(static_cast<D&>(d)); };
        return *this;
    }
    // typeid of the reference gives the dialog's real type, so a class derived from a registered
    // one does not match. False tells the caller that the dialog has no answer here.
    bool Answer(ui::Dialog& d) const {
        const auto found = answers_.find(typeid(d));
        if (found == answers_.end())
            return false;
        found->second(d);
        return true;
    }

private:
    std::map<std::type_index, std::function<void(ui::Dialog&)>> answers_;
};

// Ticks a dialing dialog by hand until it closes (or `ticks` reads went by, then Close).
void Follow(CDialingDialog& dialog, int ticks) {
    // Stops early when the dialog closes itself, which happens once the call is up or has failed.
    // The tick limit keeps a call that never connects from looping for ever.
    for (int i = 0; i < ticks && dialog.IsCreated(); ++i) {
        dialog.Tick();
        // A read started by the tick finishes later, so events are handled until it is over; only
        // then is there a result to collect.
        while (dialog.Reading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        dialog.Collect(); // unless the collecting timer was first
    }
    // Still open after the last tick: close it as the user would, which leaves the call
    // unconnected.
    if (dialog.IsCreated())
        dialog.PressButton(ui::IdCancel);
}

class RealTimeDiffPageTest : public LinkFormsTest {
protected:
    // Opens the page on the receiver, marks the command log, runs `onPage`, then OK (or Cancel).
    void Run(SimulatedReceiver& sim, CRealTimeDiffPage& page, const std::function<void()>& onPage,
             const Answers& answers = {}, bool ok = true, int external = 0) {
        // The page reads the link state through this driver while it opens, so the driver must be
        // set before the sheet runs.
        page.receiver = &sim.Driver();
        page.externalReceiver = external;
        ui::PropertySheet sheet(L"Rover");
        sheet.AddPage(page);
        // The hook is called for each dialog that opens, including those opened from within
        // `onPage`. Registered dialogs get their answer first, and the page's own sheet gets
        // `onPage`; another dialog is left as it is.
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (answers.Answer(d))
                return;
            if (&d != &sheet)
                return;
            // Opening the page has already sent queries. Marking the log here leaves them out of
            // what the test compares.
            sim.Mark();
            onPage();
            d.PressButton(ok ? ui::IdOk : ui::IdCancel);
        });
        sheet.DoModal();
    }
    // Finds the row by the kind stored with it, because the number of rows differs between models.
    // A kind that is not listed leaves the selection as it was.
    static void Choose(CRealTimeDiffPage& page, int kind) {
        auto* list = page.ItemAs<ui::ListView>(IDC_LINK_LIST);
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemData(row) == kind)
                list->SetSelected(row, true);
    }
    static std::wstring Caption(CRealTimeDiffPage& page) { return page.Item(IDC_LINK_ACTION)->GetText(); }
    static std::vector<std::wstring> Items(CRealTimeDiffPage& page) {
        std::vector<std::wstring> items;
        auto* list = page.ItemAs<ui::ListView>(IDC_LINK_LIST);
        for (int row = 0; row < list->GetItemCount(); ++row)
            items.push_back(list->GetItemText(row, 0));
        return items;
    }
};

TEST_F(RealTimeDiffPageTest, opening_reads_the_link_state_and_the_base_maker_from_the_receiver) {
    const struct {
        const char* label;
        int model;
        std::function<void(ReceiverState&)> preset;
        std::size_t items;
        int kind;
        const wchar_t* caption;
        const wchar_t* maker;
    } cases[] = {
        {"nothing up", 5, [](ReceiverState& s) { s.settings["RCP,REF"] = "NOVATEL,1"; }, 4, 0, L"Settings...",
         L"LEICA/NOVATEL"},
        {"CSD call", 5,
         [](ReceiverState& s) {
             // An online modem alone does not tell the kind: protocol '0' selects the call with
             // "Hang Up", protocol '1' the network link with "Disconnect".
             s.links.modemState = "ONLINE";
             s.links.protocol = '0';
         },
         4, 1, L"Hang Up", L"Automatic"},
        {"GPRS, mount point OFF", 5,
         [](ReceiverState& s) {
             s.links.modemState = "ONLINE";
             s.links.protocol = '1';
             // The network link counts as up even without a mount point.
             s.links.mountPoint = "OFF";
         },
         4, 2, L"Disconnect", L"Automatic"},
        {"long range up", 9,
         [](ReceiverState& s) {
             s.bluetoothNetwork = {"(0011A2B3C4D5)"};
             s.bluetoothLinkUp = true;
             // A maker that is not in the list leaves the box without a selection, which is read
             // as an empty text below. A receiver that was given no maker shows "Automatic"
             // instead.
             s.settings["RCP,REF"] = "UNKNOWNMAKER,1";
         },
         5, 4, L"Disconnect", L""},
    };
    // Each case needs its own receiver, since the preset shapes the state that the page reads on
    // opening.
    for (const auto& c : cases) {
        SimulatedReceiver sim(root_, Config(c.model, c.preset));
        ASSERT_TRUE(sim.Opened());
        CRealTimeDiffPage page;
        // The controls are checked while the sheet is open, and the sheet is then cancelled
        // because only the opening is tested.
        Run(sim, page, [&] {
            EXPECT_EQ(Items(page).size(), c.items) << c.label;
            EXPECT_EQ(page.SelectedKind(), c.kind) << c.label;
            EXPECT_EQ(Caption(page), c.caption) << c.label;
            auto* makers = page.ItemAs<ui::ComboBox>(IDC_LINK_BASE_TYPE);
            EXPECT_EQ(makers->GetCurSel() < 0 ? L"" : makers->GetLBText(makers->GetCurSel()), c.maker) << c.label;
        }, {}, false);
    }
}

// The sentences of one action, as the receiver got them.
class RealTimeDiffKindsTest : public RealTimeDiffPageTest {
protected:
    // Performs one press of the action button and returns just the sentences it caused. `before`
    // can prepare the page's fields; `after` can look at the page while its controls still exist.
    Commands Act(SimulatedReceiver& sim, int kind, const Answers& answers, int external = 0,
                 std::function<void(CRealTimeDiffPage&)> before = {}, std::function<void(CRealTimeDiffPage&)> after = {}) {
        Commands sent;
        CRealTimeDiffPage page;
        Run(
            sim, page,
            [&] {
                if (before)
                    before(page);
                Choose(page, kind);
                // Marked again after the choice, so that sentences caused by selecting a row do
                // not count as part of the action.
                sim.Mark();
                page.PressButton(IDC_LINK_ACTION);
                // Copied before `after` runs and before the sheet closes, so nothing sent later
                // gets into the result.
                sent = sim.Commands();
                if (after)
                    after(page);
            },
            answers, false, external);
        // The sheet was closed with Cancel, since OK would also send the base maker.
        return sent;
    }
    ui::MessageBoxRecorder messages_;
};

TEST_F(RealTimeDiffKindsTest, network_ntrip_sends_rover_modem_caster_gga_and_mount_point_in_order) {
    SimulatedReceiver sim(root_, Config());
    ASSERT_TRUE(sim.Opened());
    Answers answers;
    answers.On<CNetworkConfigSheet>([](CNetworkConfigSheet& sheet) {
        sheet.modePage.ItemAs<ui::RadioButton>(IDC_MODE_NTRIP)->Click();
        sheet.SetActivePage(1);
        CNtripSettingsPage& p = sheet.ntripPage;
        p.Item(IDC_NTRIP_HOST)->SetText(L"caster.example");
        p.Item(IDC_NTRIP_PORT)->SetText(L"2101");
        p.Item(IDC_NTRIP_LOGIN)->SetText(L"me");
        p.Item(IDC_NTRIP_PASSWORD)->SetText(L"pw");
        p.Item(IDC_NTRIP_MOUNT_POINT)->SetText(L"SIM1");
        // This box is what puts the GGA sentence into the list below, sent before the mount point.
        p.ItemAs<ui::CheckBox>(IDC_NTRIP_SEND_POSITION)->SetCheck(1);
        sheet.PressButton(ui::IdOk);
    });
    std::wstring caption;
    const Commands sent = Act(sim, CRealTimeDiffPage::kNetwork, answers, 0, {},
                              [&](CRealTimeDiffPage& page) { caption = Caption(page); });
    // No link was up, so the page opened in direct-IP mode and asks for the server it does not know;
    // the user switches the sheet to NTRIP.
    const Commands expected = {
        "$PZEBQ,DIP",
        "$PZEBQ,BRD", // the mode page
        "$PZEBS,CPD,MOD,ROV", // then OK: rover mode
        "$PZEBS,BRD,OFF",
        // (the hang-up of a call sends nothing)
        "$PZEBS,MDM,PAR,PTC,1,IPT,0",
        "$PZEBQ,MDM", // the modem initialisation: asked, switched on, initialised, asked again
        "$PZEBS,MDM,ON",
        "$PZEBS,MDM,INI",
        "$PZEBQ,MDM",
        "$PZEBS,NTR,PAR,ADD,caster.example,PRT,2101,LGN,me,PWD,pw,TYP,0",
        "$PZEBS,NME,GGA,E,ON,5.00",
        "$PZEBS,NTR,MTP,SIM1",
    };
    // The whole list is compared, so an extra, missing or swapped sentence fails the test. The
    // caster's address and login must go out before the mount point that is requested from it.
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(caption, L"Disconnect");
    EXPECT_TRUE(messages_.Calls().empty());
    // Shows that the mount point arrived in the receiver's state, not just in the log.
    EXPECT_EQ(sim.Sim().State().links.mountPoint, "SIM1");
}

TEST_F(RealTimeDiffKindsTest, other_device_sends_the_port_by_receiver_and_nothing_for_an_empty_choice) {
    // The cable uses port B with the baud code. A Bluetooth port is first named and then switched
    // on as port C with the baud left empty. An external receiver is addressed on port A. With no
    // port picked, rover mode has already been sent and nothing follows it.
    const struct {
        const char* label;
        int external;
        int portIndex; // the item picked, -1 for none
        int baud;
        Commands expected;
    } cases[] = {
        {"cable", 0, 1, 6, {"$PZEBQ,PRT,B", "$PZEBS,CPD,MOD,ROV", "$PZEBS,PRT,B,6,ON"}},
        {"bluetooth", 0, 2, 6, {"$PZEBQ,PRT,B", "$PZEBS,CPD,MOD,ROV", "$PZEBS,BTH,PRT,COM7", "$PZEBS,PRT,C,,ON"}},
        {"external", 1, 0, 9, {"$PZEBQ,PRT,A", "$PZEBS,CPD,MOD,ROV", "$PZEBS,PRT,A,9"}},
        {"no port", 0, -1, 5, {"$PZEBQ,PRT,B", "$PZEBS,CPD,MOD,ROV"}},
    };
    for (const auto& c : cases) {
        SimulatedReceiver sim(root_, Config());
        ASSERT_TRUE(sim.Opened());
        Answers answers;
        // -2 is neither a row nor "no selection", so a sheet that never opened cannot pass the
        // check.
        int shownBaud = -2;
        answers.On<COtherConfigSheet>([&](COtherConfigSheet& sheet) {
            ui::Dialog& p = *sheet.GetPage(0);
            // Read before the boxes are changed, to catch the baud that the page took from the
            // receiver's reply and not the one picked here.
            shownBaud = p.ItemAs<ui::ComboBox>(IDC_PORT_BAUD)->GetCurSel();
            p.ItemAs<ui::ComboBox>(IDC_PORT_NAME)->SetCurSel(c.portIndex);
            p.ItemAs<ui::ComboBox>(IDC_PORT_BAUD)->SetCurSel(c.baud);
            sheet.PressButton(ui::IdOk);
        });
        EXPECT_EQ(Act(sim, CRealTimeDiffPage::kOther, answers, c.external), c.expected) << c.label;
        // Port B at its default 9600; port A is the simulator's own line at 57600.
        EXPECT_EQ(shownBaud, c.external ? 8 : 5) << "the port's baud code as the receiver reports it";
    }
}

TEST_F(RealTimeDiffKindsTest, gsm_dials_and_follows_the_call_to_on_line_or_reports_it_failed) {
    const struct {
        const char* label;
        // The modem states the receiver goes through once it has been told to dial. "refused"
        // drops back to OFF, and "never connects" stays at DIALING until the dialog is closed.
        std::vector<std::string> script;
        const wchar_t* caption;
        std::size_t messages;
    } cases[] = {
        {"on line", {"DIALING", "ONLINE"}, L"Hang Up", 0},
        {"refused", {"DIALING", "OFF"}, L"Dial...", 1},
        {"never connects", {"DIALING"}, L"Dial...", 1}, // the user closes the dialog
    };
    for (const auto& c : cases) {
        SimulatedReceiver sim(root_, Config(5, [&](ReceiverState& s) { s.links.modemScript = c.script; }));
        ASSERT_TRUE(sim.Opened());
        Answers answers;
        answers.On<CGsmConfigSheet>([](CGsmConfigSheet& sheet) {
            sheet.GetPage(0)->ItemAs<ui::ComboBox>(IDC_GSM_PHONE)->SetText(L"+38640123456");
            sheet.PressButton(ui::IdOk);
        });
        // Four reads are enough for the two-step scripts to finish; the call that stays at DIALING
        // uses them up and is then closed.
        answers.On<CDialingDialog>([](CDialingDialog& d) { Follow(d, 4); });
        // A recorder for each case, so the count of messages starts at zero every time.
        ui::MessageBoxRecorder messages;
        std::wstring caption;
        const Commands sent = Act(sim, CRealTimeDiffPage::kGsm, answers, 0, {},
                                  [&](CRealTimeDiffPage& page) { caption = Caption(page); });
        // Needed before the slice below, which would run past the end of a shorter list.
        ASSERT_GE(sent.size(), 12u) << c.label;
        // The first eleven sentences and the dial command after them are fixed. The number of
        // polls that follow depends on how long the call takes, so those are checked one by one
        // without a count.
        const Commands head(sent.begin(), sent.begin() + 11);
        const Commands expected = {"$PZEBQ,MDM", // the number the receiver knows
                                   "$PZEBS,CPD,MOD,ROV",
                                   "$PZEBS,DIP,OFF",
                                   "$PZEBS,NTR,MTP,OFF",
                                   "$PZEBS,NME,GGA,E,OFF",
                                   "$PZEBS,MDM,PAR,PTC,0",
                                   "$PZEBQ,MDM",
                                   "$PZEBS,MDM,ON",
                                   "$PZEBS,MDM,INI",
                                   "$PZEBQ,MDM",
                                   "$PZEBS,MDM,PAR,PTC,0,PHN,+38640123456"};
        // The other links are switched off before the modem is set up, and the phone number goes
        // out last, just before dialing.
        EXPECT_EQ(head, expected) << c.label;
        EXPECT_EQ(sent[11], "$PZEBS,MDM,DAL,1") << c.label;
        for (std::size_t i = 12; i < sent.size(); ++i)
            EXPECT_EQ(sent[i], "$PZEBQ,MDM") << c.label << ": the dialing dialog only polls";
        EXPECT_EQ(caption, c.caption) << c.label;
        EXPECT_EQ(messages.Calls().size(), c.messages) << c.label;
        if (c.messages) {
            EXPECT_EQ(messages.LastText(), L"Unable to dial!");
        }
    }
}

TEST_F(RealTimeDiffKindsTest, hang_up_fails_in_every_driver_and_changes_nothing) {
    // The page opens with a call already up, so the button hangs up instead of dialing and no
    // sheet needs an answer.
    SimulatedReceiver sim(root_, Config(5, [](ReceiverState& s) {
        s.links.modemState = "ONLINE";
        s.links.phone = "0123";
    }));
    ASSERT_TRUE(sim.Opened());
    std::wstring caption;
    const Commands sent = Act(sim, CRealTimeDiffPage::kGsm, {}, 0, {},
                              [&](CRealTimeDiffPage& page) { caption = Caption(page); });
    EXPECT_EQ(sent, Commands{"$PZEBQ,MDM"}) << "the number is read; the hang-up itself sends nothing";
    // The caption still offers to hang up, so the page goes on treating the call as connected.
    EXPECT_EQ(caption, L"Hang Up");
}

TEST_F(RealTimeDiffKindsTest, long_range_adds_the_chosen_device_and_reads_the_link_state_again) {
    SimulatedReceiver sim(root_, Config(9));
    ASSERT_TRUE(sim.Opened());
    Answers answers;
    std::vector<std::wstring> shown;
    answers.On<CBluetoothLongRangeSheet>([](CBluetoothLongRangeSheet& sheet) {
        // Add opens the scan dialog inside this call. Its answer below runs to the end before the
        // sheet's own OK is pressed.
        sheet.page.PressButton(IDC_BTH_ADD);
        sheet.PressButton(ui::IdOk);
    });
    answers.On<CBluetoothLongRangeScan>([&](CBluetoothLongRangeScan& scan) {
        // Without this the list would still be empty, and there would be no device to read or
        // select.
        ui::ProcessEvents(); // the scan posted when the dialog opened
        auto* list = scan.ItemAs<ui::ListBox>(IDC_BTH_DEVICES);
        for (int i = 0; i < list->GetCount(); ++i)
            shown.push_back(list->GetText(i));
        // Row 0 is Rover B, because Rover A is already known to the page and does not appear.
        list->SetCurSel(0);
        scan.PressButton(ui::IdOk);
    });
    std::wstring caption, devices, chosen;
    const Commands sent = Act(
        sim, CRealTimeDiffPage::kLongRange, answers, 0,
        [](CRealTimeDiffPage& page) { page.longRangeDevices = L"Rover A (0011A2B3C4D5);"; },
        [&](CRealTimeDiffPage& page) {
            caption = Caption(page);
            devices = page.longRangeDevices;
            chosen = page.lastLongRangeDevice;
        });
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Rover B (0011A2B3C4D6)"})) << "a known device is left out";
    // Each entry ends with a semicolon, and the new device is appended behind the known one.
    EXPECT_EQ(devices, L"Rover A (0011A2B3C4D5);Rover B (0011A2B3C4D6);");
    EXPECT_EQ(chosen, L"Rover B (0011A2B3C4D6)");
    // The scan is started and then asked for its result, the device is added, and the last query
    // reads the link state, from which the button gets its "Disconnect".
    const Commands expected = {"$PZEBS,BTH,SCN", "$PZEBQ,BTH,SCN", "$PZEBS,BTH,NET,ADD,Rover B (0011A2B3C4D6),H",
                               "$PZEBQ,BTH,STS"};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(caption, L"Disconnect");
}

TEST_F(RealTimeDiffKindsTest, ok_sends_the_chosen_base_maker_and_automatic_sends_an_empty_code) {
    const struct {
        const wchar_t* maker;
        const char* sent;
    } cases[] = {{L"Automatic", "$PZEBS,RCP,REF,,0"}, {L"LEICA/NOVATEL", "$PZEBS,RCP,REF,NOVATEL,1"}};
    for (const auto& c : cases) {
        SimulatedReceiver sim(root_, Config());
        ASSERT_TRUE(sim.Opened());
        CRealTimeDiffPage page;
        // Closed with OK this time. The log was marked when the page was up, so it must hold
        // exactly the one sentence that OK sends.
        Run(sim, page, [&] {
            // -1 starts the search at the first item, and the match must be the whole text.
            auto* makers = page.ItemAs<ui::ComboBox>(IDC_LINK_BASE_TYPE);
            makers->SetCurSel(makers->FindStringExact(-1, c.maker));
        });
        EXPECT_EQ(sim.Commands(), Commands{c.sent});
    }
}

} // namespace
