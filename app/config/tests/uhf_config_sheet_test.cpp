// The UHF radio sheet against a receiver that logs its radio calls: the radio's port, the type found
// on each path (the 7 s pause through the sheet's sleep), the refusals of the Settings page and what
// OK sends, and the radio tables as they stand.
#include "app/config/links/link_resources.h"
#include "app/config/links/uhf_config_sheet.h"
#include "app/config/links/uhf_radio_tables.h"
#include "app/receiver/link_replies.h"
#include "fake_link_receiver.h"
#include "link_forms_fixture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/modal_hooks.h"

#include <cstring>
#include <functional>

namespace {

using Calls = std::vector<std::string>;

// A receiver whose replies the test sets through fields and whose radio calls go into the log as
// text. The tests compare that log with the expected calls, so both the wording and the order of
// the entries matter.
class FakeRadio : public FakeLinkReceiver {
public:
    int model = 5;
    int typeOnPort[6] = {9, 9, 9, 9, 9, 9}; // what QueryRadioType reports
    bool typeAnswers = true;
    RadioReply parameters;
    bool parametersAnswer = true;
    int channelCount = 2;
    int baudCode = 5;
    bool baudAnswers = true;
    bool typeAccepted = true;

    // Only a call with ask set is logged. None of the expected lists contains one, so a sheet that
    // began to ask the receiver for its model would fail the tests that compare the whole log.
    bool QueryReceiverId(int& m, int ask) override {
        if (ask)
            Log("QueryReceiverId(1)");
        m = model;
        return true;
    }
    bool SetRadioOn() override { return Log("SetRadioOn()"); }
    bool SetRadioOff() override { return Log("SetRadioOff()"); }
    // The port is the index into typeOnPort, so it must be 0 to 5. The type is written even when
    // the call reports failure.
    bool QueryRadioType(int port, int& type) override {
        Log("QueryRadioType(" + std::to_string(port) + ")");
        type = typeOnPort[port];
        return typeAnswers;
    }
    bool SetRadioType(int port, int type) override {
        Log("SetRadioType(" + std::to_string(port) + "," + std::to_string(type) + ")");
        return typeAccepted;
    }
    bool SetRadioTypeD(const std::string& type) override { return Log("SetRadioTypeD(" + type + ")"); }
    bool QueryRadioParameters(int port, RadioReply& reply) override {
        Log("QueryRadioParameters(" + std::to_string(port) + ")");
        reply = parameters;
        return parametersAnswer;
    }
    // Only the model and the power state are filled in; the other seven values keep what the
    // caller put there.
    bool QueryRadioParametersEx(int port, int (&values)[9]) override {
        Log("QueryRadioParametersEx(" + std::to_string(port) + ")");
        values[0] = parameters.model;
        values[1] = parameters.powerState;
        return parametersAnswer;
    }
    // The frequencies travel as raw doubles in char buffers, so each buffer needs room for two of
    // them. A count of 0 makes the query fail, which stands for a receiver without a channel
    // table.
    bool QueryRadioChannels(int port, int& count, char* table1, char* table2) override {
        Log("QueryRadioChannels(" + std::to_string(port) + ")");
        count = channelCount;
        const double first[2] = {446.1, 446.2}, second[2] = {446.15, 446.25};
        std::memcpy(table1, first, sizeof first);
        std::memcpy(table2, second, sizeof second);
        return channelCount > 0;
    }
    // The log keeps the parameter order: port, type, speed, channel, level, protocol, power mode,
    // FEC, scrambler.
    bool SetRadioParameters(int port, int type, int speed, int channel, int level, int protocol, int powerMode,
                            int fec, int scrambler) override {
        char text[128];
        std::snprintf(text, sizeof text, "SetRadioParameters(%d,%d,%d,%d,%d,%d,%d,%d,%d)", port, type, speed, channel,
                      level, protocol, powerMode, fec, scrambler);
        return Log(text);
    }
    bool SetPortMode(int port, int mode) override {
        return Log("SetPortMode(" + std::to_string(port) + "," + std::to_string(mode) + ")");
    }
    bool QueryPortSettings(int port, int& code) override {
        Log("QueryPortSettings(" + std::to_string(port) + ")");
        code = baudCode;
        return baudAnswers;
    }
    bool SetPortSettings(int port, int code, int flow) override {
        return Log("SetPortSettings(" + std::to_string(port) + "," + std::to_string(code) + "," + std::to_string(flow) +
                   ")");
    }
};

class UhfSheetTest : public LinkFormsTest {
protected:
    // Runs a sheet; `act` sees it open on the Radio page; then OK.
    Calls Run(CUhfConfigSheet& sheet, const std::function<void()>& act = {}, bool ok = true) {
        // The hook must be in place before DoModal, since the test gets its turn only while the
        // sheet is open. Other dialogs that reach the hook are left alone, so only the sheet
        // itself gets the button press.
        ui::ScopedModalHook hook([&](ui::Dialog& d) {
            if (&d != &sheet)
                return;
            if (act)
                act();
            d.PressButton(ok ? ui::IdOk : ui::IdCancel);
        });
        sheet.DoModal();
        // This is the whole log since the radio was made or its calls were last cleared, not just
        // what this run added.
        return radio_.calls;
    }
    // Both numbers act as flags: external 0 is the internal radio and 1 an external one; rover 1
    // is the rover role and 0 the other role.
    CUhfConfigSheet Make(int external, int rover) {
        return CUhfConfigSheet(&radio_, external, L"UHF Radio Settings", rover);
    }
    std::vector<std::wstring> Types(CUhfConfigSheet& sheet) {
        std::vector<std::wstring> texts;
        auto* box = sheet.typePage.ItemAs<ui::ComboBox>(IDC_UHF_TYPE);
        for (int i = 0; i < box->GetCount(); ++i)
            texts.push_back(box->GetLBText(i));
        return texts;
    }
    // An empty text means that nothing is selected, which the test without a baud answer relies
    // on.
    std::wstring Chosen(ui::Dialog& page, int id) {
        auto* box = page.ItemAs<ui::ComboBox>(id);
        return box->GetCurSel() < 0 ? L"" : box->GetLBText(box->GetCurSel());
    }
    FakeRadio radio_;
};

// The internal radio is on port 1. Of the external ones, KVQ Rover, KVM and Dorvo give port 0, and
// the other types listed give port 3. KVM is tried in both roles and gives the same port.
TEST(UhfRadioTables, the_radio_port_follows_receiver_type_and_role) {
    const struct {
        bool external;
        int type;
        bool rover;
        int model;
        int port;
    } cases[] = {
        {false, kUhfKvqMicro, true, 10, 1}, {true, kUhfKvqMicro, false, 5, 3}, {true, kUhfKvqRover, true, 10, 0},
        {true, kUhfKvm, false, 5, 0},       {true, kUhfKvm, true, 10, 0},       {true, kUhfKvn, true, 5, 3},
        {true, kUhfNone, true, 10, 3},      {true, kUhfUnknown, true, 5, 3},    {true, kUhfDorvo, true, 5, 0},
        {true, kUhfAutomatic, true, 10, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UhfRadioPort(c.external, c.type, c.rover, c.model), c.port) << c.type << " " << c.rover;
}

// The codes have gaps, so a position in a list can't stand in for the code that goes to the radio.
TEST(UhfRadioTables, the_lists_keep_the_radios_codes_and_texts) {
    // Dorvo's own pairs: "7600" goes as code 3 and "9600" as code 5.
    const std::vector<std::pair<std::wstring, int>> dorvo = {{L"4800", 0}, {L"7600", 3}, {L"9600", 5}};
    std::vector<std::pair<std::wstring, int>> shown;
    for (const RadioOption& o : SpeedListFor(kUhfDorvo))
        shown.emplace_back(o.text, o.code);
    EXPECT_EQ(shown, dorvo);
    EXPECT_EQ(SpeedListFor(kUhfKvm).size(), 3u);
    EXPECT_EQ(ProtocolListFor(kUhfKvn)[6].text, std::wstring(L"TRANPARENT FST"));
    EXPECT_EQ(ProtocolListFor(kUhfKvn)[2].code, 3); // SATEL: there is no code 2
    EXPECT_EQ(ProtocolListFor(kUhfDorvo).size(), 2u);
    EXPECT_TRUE(ProtocolListFor(kUhfLicenseFreeEurope).empty());
    EXPECT_EQ(ChannelText(3, 446.1), L"3  446.1000MHz");
    // The settings page falls back on such a count when the receiver has no channel table: a KVN
    // then shows 32 channels.
    const int counts[][2] = {{kUhfKvn, 32}, {kUhfKvqMicro, 32}, {kUhfLicenseFreeEurope, 3},
                             {kUhfLicenseFreeAmerica, 50}, {kUhfKvm, 16}, {kUhfQuorin, 16}};
    for (const auto& [type, count] : counts)
        EXPECT_EQ(DefaultChannelCount(type), count) << type;
}

TEST_F(UhfSheetTest, an_internal_receiver_uses_port_b_offers_no_quorin_and_a_powered_radio_reads_as_satel_easy) {
    radio_.parameters.model = kUhfNone;
    // The model says None while the power state says on, and the sheet shows this pair as Satel
    // Easy.
    radio_.parameters.powerState = 0; // on, but no type of its own
    CUhfConfigSheet sheet = Make(0, 1);
    std::vector<std::wstring> types;
    std::wstring chosen;
    const Calls calls = Run(sheet, [&] {
        types = Types(sheet);
        chosen = Chosen(sheet.typePage, IDC_UHF_TYPE);
        EXPECT_FALSE(sheet.SetActivePage(1)) << "Satel Easy has no settings";
    });
    EXPECT_EQ(std::count(types.begin(), types.end(), L"Quorin"), 0);
    EXPECT_EQ(chosen, L"Satel Easy");
    // The sheet was given no type, so it asks the port first, and then the parameters because the
    // answer was 9. The type goes out even though the Settings page then refuses to open.
    const Calls expected = {"QueryRadioType(1)", "QueryRadioParametersEx(1)", "SetRadioOn()", "QueryPortSettings(1)",
                            "SetRadioType(1,9)", // leaving the page for Settings: NONE for Satel Easy
                            "SetRadioType(1,9)"}; // and again on OK
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(sheet.radioType, kUhfNone) << "the caller keeps None for Satel Easy";
}

// On port D the first answer is not enough, even though it already names the KVQ Micro. The sheet
// powers the radio, sets the type to UNKNOWN, waits, and takes the type from the parameters it
// reads afterwards.
TEST_F(UhfSheetTest, a_radio_on_port_d_is_asked_again_after_the_pause) {
    std::vector<int> pauses;
    radio_.model = 5;
    radio_.typeOnPort[3] = kUhfKvqMicro;
    radio_.parameters.model = kUhfKvqMicro;
    CUhfConfigSheet sheet = Make(1, 1); // an external rover: type unknown goes to port D
    // Replacing the sleep records the pause instead of spending seven real seconds on it.
    sheet.sleep = [&](int ms) { pauses.push_back(ms); };
    std::wstring chosen;
    Run(sheet, [&] { chosen = Chosen(sheet.typePage, IDC_UHF_TYPE); }, false);
    // The sheet is cancelled, so no SetRadioType follows. The baud rate is only read, as this
    // receiver is model 5; model 10 with the same radio has its rate forced.
    const Calls expected = {"QueryRadioType(3)", "SetRadioOn()", "SetRadioTypeD(UNKNOWN)", "QueryRadioParametersEx(3)",
                            "QueryPortSettings(3)"};
    EXPECT_EQ(radio_.calls, expected);
    EXPECT_EQ(pauses, std::vector<int>{7000});
    EXPECT_EQ(chosen, L"Halcyra KVQ Micro");
}

// The receiver reports code 5, but the sheet selects 38400 and sends code 7 for port 3. The run
// ends with Cancel, so the rate goes out without waiting for OK.
TEST_F(UhfSheetTest, an_rx9a_with_a_kvq_micro_forces_38400_and_locks_the_baud_list) {
    radio_.model = 10;
    radio_.baudCode = 5;
    CUhfConfigSheet sheet = Make(1, 0);
    // A known type spares the sheet the type query, and with it the UNKNOWN step and the pause on
    // port D.
    sheet.radioType = kUhfKvqMicro; // known to the caller
    // Starts as true, so the check below also fails if the callback never runs.
    bool enabled = true;
    std::wstring baud;
    Run(sheet, [&] {
        enabled = sheet.typePage.Item(IDC_UHF_BAUD)->IsEnabled();
        baud = Chosen(sheet.typePage, IDC_UHF_BAUD);
    }, false);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(baud, L"38400");
    EXPECT_EQ(radio_.calls, (Calls{"SetRadioOn()", "QueryPortSettings(3)", "SetPortSettings(3,7,0)"}));
}

TEST_F(UhfSheetTest, no_baud_answer_selects_nothing_and_sends_no_rate) {
    radio_.baudAnswers = false;
    CUhfConfigSheet sheet = Make(0, 1);
    sheet.radioType = kUhfKvn;
    // The question mark tells an empty selection apart from a callback that never ran.
    std::wstring baud = L"?";
    const Calls calls = Run(sheet, [&] { baud = Chosen(sheet.typePage, IDC_UHF_BAUD); });
    EXPECT_EQ(baud, L"");
    // OK still sends the type, here 1 for KVN, but no SetPortSettings, because there is no
    // selected rate to send.
    EXPECT_EQ(calls, (Calls{"SetRadioOn()", "QueryPortSettings(1)", "SetRadioType(1,1)"}));
}

// None and Satel Easy both go out as type 9. The difference is the final SetRadioOff, which comes
// only when the user chose None.
TEST_F(UhfSheetTest, choosing_none_switches_the_radio_off_on_ok) {
    CUhfConfigSheet sheet = Make(0, 1);
    sheet.radioType = kUhfKvn;
    const Calls calls = Run(sheet, [&] {
        auto* types = sheet.typePage.ItemAs<ui::ComboBox>(IDC_UHF_TYPE);
        types->PickByUser(types->FindStringExact(-1, L"None"));
        EXPECT_FALSE(sheet.SetActivePage(1));
    });
    // The first SetRadioType comes from trying to leave the page, the second from OK. Switching
    // off comes last, after the type has been sent.
    EXPECT_EQ(calls, (Calls{"SetRadioOn()", "QueryPortSettings(1)", "SetRadioType(1,9)", "SetRadioType(1,9)",
                            "SetRadioOff()"}));
}

TEST_F(UhfSheetTest, settings_show_the_receivers_values_and_ok_writes_them_back_shifted) {
    const struct {
        const char* label;
        int channelCount;
        std::vector<std::wstring> channels;
        int shownChannel; // index selected
    } cases[] = {
        {"channel table", 2, {L"1  446.1000MHz", L"2  446.2000MHz"}, 1},
        {"no channel table", 0, {}, 1}, // 32 entries numbered from 1
    };
    for (const auto& c : cases) {
        // Both cases share one radio, so the calls of the first must go before the second starts.
        radio_.calls.clear();
        radio_.channelCount = c.channelCount;
        radio_.parameters = RadioReply{};
        radio_.parameters.model = kUhfKvn;
        // Channels count from 1 and list positions from 0, so channel 2 is shown at index 1. On OK
        // the shift is reversed.
        radio_.parameters.channel = 2;
        radio_.parameters.airSpeed = 3;
        radio_.parameters.powerLevel = 2;
        radio_.parameters.protocol = 4;
        // Zero means on, so the "Turn on" box must come up checked.
        radio_.parameters.powerState = 0;
        radio_.parameters.flagE = 1; // FEC
        radio_.parameters.flagD = 0; // scrambler
        CUhfConfigSheet sheet = Make(0, 1);
        sheet.radioType = kUhfKvn;
        std::vector<std::wstring> channels;
        Run(sheet, [&] {
            // A failure here leaves only the callback; Run still presses OK and the checks after
            // it still run.
            ASSERT_TRUE(sheet.SetActivePage(1));
            CUhfSettingsPage& p = sheet.settingsPage;
            auto* box = p.ItemAs<ui::ComboBox>(IDC_UHF_CHANNEL);
            for (int i = 0; i < box->GetCount(); ++i)
                channels.push_back(box->GetLBText(i));
            EXPECT_EQ(box->GetCurSel(), c.shownChannel) << c.label;
            EXPECT_EQ(Chosen(p, IDC_UHF_PROTOCOL), L"PellacorII/IIe");
            EXPECT_EQ(Chosen(p, IDC_UHF_SPEED), L"9600");
            EXPECT_EQ(p.Item(IDC_UHF_SENSITIVITY_TEXT)->GetText(), L"High");
            EXPECT_EQ(p.ItemAs<ui::CheckBox>(IDC_UHF_FEC)->GetCheck(), 1);
            EXPECT_EQ(p.ItemAs<ui::CheckBox>(IDC_UHF_SCRAMBLER)->GetCheck(), 0);
            EXPECT_EQ(p.ItemAs<ui::CheckBox>(IDC_UHF_TURN_ON)->GetCheck(), 1);
            // Picking the first channel makes the written value differ from the 2 that was read,
            // so the test shows that OK sends the user's choice and not the old reply.
            box->SetCurSel(0);
            p.ItemAs<ui::CheckBox>(IDC_UHF_TURN_ON)->SetCheck(0);
        });
        if (c.channelCount > 0) {
            EXPECT_EQ(channels, c.channels) << c.label;
        } else {
            ASSERT_EQ(channels.size(), 32u) << c.label;
            EXPECT_EQ(channels.front(), L"1");
            EXPECT_EQ(channels.back(), L"32");
        }
        // Only the last two calls are compared, since the queries made while the pages open are
        // not the subject here. The parameters must go out before the radio is switched off.
        const Calls tail(radio_.calls.end() - 2, radio_.calls.end());
        // Channel 1 (index 0 plus 1), speed 3, sensitivity 2, protocol 4, power mode manual, FEC, no scrambler;
        // then the radio goes off, as "Turn on" was cleared.
        EXPECT_EQ(tail, (Calls{"SetRadioParameters(1,1,3,1,2,4,1,1,0)", "SetRadioOff()"})) << c.label;
    }
}

// If the parameters can't be read, the page has no values to show, and OK must not write settings
// that never came from the radio.
TEST_F(UhfSheetTest, unreadable_parameters_refuse_the_settings_page_and_ok_sends_none) {
    radio_.parametersAnswer = false;
    CUhfConfigSheet sheet = Make(0, 1);
    sheet.radioType = kUhfKvn;
    // The recorder must exist before the sheet runs, as the message appears during the attempt to
    // open the page.
    ui::MessageBoxRecorder messages;
    const Calls calls = Run(sheet, [&] { EXPECT_FALSE(sheet.SetActivePage(1)); });
    EXPECT_EQ(messages.LastText(), L"Unable to read radio parameters from receiver!");
    // The prefix matches the writing call only. The failed query starts with "Query" and may stand
    // in the log, as may the type that OK sends.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("SetRadioParameters"); }), 0);
}

} // namespace
