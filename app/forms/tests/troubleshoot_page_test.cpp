// The troubleshooting page offscreen: the memories and the debug-recording state it reads from the
// receiver, "Send" with the command history, what the sheet's OK and Cancel send and save. Against a
// recording driver for the replies a test needs, and against the simulated receiver for a command
// that really changes the receiver.
#include "app/forms/troubleshoot_page.h"

#include "app/config/tests/recording_gps.h"
#include "app/forms/command_history.h"
#include "app/forms/troubleshoot_resources.h"
#include "app/forms/tests/page_picture.h"
#include "app/receiver/tests/test_link.h"
#include "platform/ui/buttons.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "tools/simreceiver/sim_receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Gives each test an empty command history and runs the page inside a modal sheet. The sheet's OK
// or Cancel ends the page, so a test can tell what is sent while the page is open from what is
// sent or saved on closing.
class TroubleshootPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test_link::DeviceRootForTests();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        // The page loads its history from this file and saves to it on closing, so commands left
        // by an earlier test would turn up in the next test's box.
        std::filesystem::remove(root_ + "/SendCmd.log");
    }

    // Runs the page in a sheet; `onSheet` acts on it, then the sheet ends with `end` unless it did.
    void Run(CTroubleshootPage& page, const std::function<void(ui::Dialog&)>& onSheet, int end = ui::IdOk) {
        ui::PropertySheet sheet(L"Settings");
        sheet.AddPage(page);
        // The hook has to exist before DoModal, which returns only once the sheet has ended. It
        // can be called for dialogs other than the sheet; those are left alone, so `onSheet` acts
        // on the sheet only.
        ui::ScopedModalHook modal([&](ui::Dialog& d) {
            if (&d != &sheet)
                return;
            onSheet(d);
            if (!d.IsEnded())
                d.PressButton(end);
        });
        sheet.DoModal();
    }

    static ui::ComboBox& Box(CTroubleshootPage& page, int id) { return *page.ItemAs<ui::ComboBox>(id); }
    static std::vector<std::wstring> Entries(CTroubleshootPage& page, int id) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < Box(page, id).GetCount(); ++i)
            texts.push_back(Box(page, id).GetLBText(i));
        return texts;
    }
    static int DebugCheck(CTroubleshootPage& page) {
        return page.ItemAs<ui::CheckBox>(IDC_TROUBLESHOOT_DEBUG)->GetCheck();
    }
    // The click runs OnSend to its end, so the message box, the emptied text and the new history
    // entry can be checked on the very next line.
    static void Send(CTroubleshootPage& page, const std::wstring& command) {
        Box(page, IDC_TROUBLESHOOT_COMMAND).TypeByUser(command);
        page.Item(IDC_TROUBLESHOOT_COMMAND)->SetText(command);
        page.ItemAs<ui::Button>(IDC_TROUBLESHOOT_SEND)->Click();
    }
    // Read in binary so that the "\r\n" line ends are compared as they were written. A missing
    // file gives an empty string.
    std::string HistoryFile() const {
        std::ifstream in(root_ + "/SendCmd.log", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Counts whole-string matches only: "$PZEBQ,ATL" does not count a longer command that starts
    // with it.
    static int Count(const std::vector<std::string>& sent, const std::string& command) {
        return static_cast<int>(std::count(sent.begin(), sent.end(), command));
    }

    std::string root_;
};

TEST_F(TroubleshootPageTest, the_memories_and_the_recording_state_come_from_the_receiver) {
    // Each `atl` triple is on, value, recording, as QueryAtl2 fills them. One triple is enough
    // where the page asks twice, because the last reply is repeated: {1, 0, 1} answers both
    // questions of the first row. {0, 0, 1} has on = 0, so the page stops after one question and
    // leaves the box unchecked, whatever the recording value says.
    const struct {
        const char* label;
        int model;
        int memory;
        std::vector<std::array<int, 3>> atl;
        std::vector<std::wstring> entries;
        int selected;
        bool storageEnabled;
        int checked;
        // Two questions when the first answer has on != 0, one otherwise.
        int atlQueries;
        // Opening the page already sends the OFF command when the second answer says that nothing
        // is being recorded.
        bool switchedOff;
    } cases[] = {
        {"model 10, recording", 10, 2, {{1, 0, 1}}, {L"Internal memory", L"USB Mass Storage Device"}, 1, false, 1, 2, false},
        {"card, not recording", 5, 1, {{1, 0, 0}}, {L"Internal memory", L"Storage Card"}, 1, true, 0, 2, true},
        {"cannot tell", 5, 0, {{0, 0, 1}}, {L"Internal memory", L"Storage Card"}, 0, true, 0, 1, false},
        {"a file path", 5, 9, {{0, 0, 0}}, {L"Internal memory", L"Storage Card", L"\\SD\\RAW"}, 2, false, 0, 1, false},
        {"an unknown memory", 5, 4, {{0, 0, 0}}, {L"Internal memory", L"Storage Card"}, 0, true, 0, 1, false},
    };
    for (const auto& c : cases) {
        RecordingGps gps;
        gps.model = c.model;
        gps.memory = c.memory;
        gps.atlReplies = c.atl;
        CTroubleshootPage page([&gps]() -> GpsCom* { return &gps; });
        Run(
            page,
            [&](ui::Dialog&) {
                // The second entry depends on the model: USB for 10, the storage card for others.
                // Memory 9 adds the file path as a third entry, hence index 2, while memory 4
                // matches no entry and falls back to index 0.
                EXPECT_EQ(Entries(page, IDC_TROUBLESHOOT_STORAGE), c.entries) << c.label;
                EXPECT_EQ(Box(page, IDC_TROUBLESHOOT_STORAGE).GetCurSel(), c.selected) << c.label;
                // The storage box is disabled for two separate reasons: recording is running
                // (first row) or the receiver records to a file path (fourth row).
                EXPECT_EQ(page.Item(IDC_TROUBLESHOOT_STORAGE)->IsEnabled(), c.storageEnabled) << c.label;
                EXPECT_EQ(DebugCheck(page), c.checked) << c.label;
                const std::vector<std::string> sent = gps.Sent();
                EXPECT_EQ(Count(sent, "$PZEBQ,ATL"), c.atlQueries) << c.label;
                EXPECT_EQ(Count(sent, "$PZEBS,ATL,OFF"), c.switchedOff ? 1 : 0) << c.label;
            },
            ui::IdCancel);
        // The same count as inside the sheet: had Cancel switched recording off as well, the
        // second row would give 2 and the others 1.
        EXPECT_EQ(Count(gps.Sent(), "$PZEBS,ATL,OFF"), c.switchedOff ? 1 : 0) << c.label; // Cancel sends nothing
    }
    // No reply to the memory question: the first entry, no message.
    RecordingGps silent;
    silent.silent = {"MEM", "ATL"};
    // Memory 1 would select index 1 if its reply were used, so index 0 below shows that the
    // fallback was taken.
    silent.memory = 1;
    CTroubleshootPage page([&silent]() -> GpsCom* { return &silent; });
    ui::MessageBoxRecorder boxes;
    Run(page, [&](ui::Dialog&) { EXPECT_EQ(Box(page, IDC_TROUBLESHOOT_STORAGE).GetCurSel(), 0); }, ui::IdCancel);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(TroubleshootPageTest, send_keeps_each_answered_command_once_at_the_top) {
    RecordingGps gps;
    CTroubleshootPage page([&gps]() -> GpsCom* { return &gps; });
    ui::MessageBoxRecorder boxes;
    Run(
        page,
        [&](ui::Dialog& sheet) {
            // The double answers 1 (accepted) until the test changes userCommandResult; 2 stands
            // for no answer and 0 for a refusal.
            Send(page, L"$PZEBQ,MEM");
            EXPECT_EQ(boxes.LastText(), L"The message was accepted.");
            EXPECT_EQ(boxes.Calls().back().flags & ui::MbIconMask, ui::MbIconInformation);
            EXPECT_EQ(page.Item(IDC_TROUBLESHOOT_COMMAND)->GetText(), L"");
            Send(page, L"$PZEBQ,RID");
            Send(page, L"$PZEBQ,MEM"); // already there: not twice
            gps.userCommandResult = 2;
            Send(page, L"$PZEBQ,NTR"); // no answer in time: no message, but kept
            // Three messages from MEM, RID and the repeated MEM; NTR added none.
            EXPECT_EQ(boxes.Calls().size(), 3u);
            gps.userCommandResult = 0;
            Send(page, L"$PZEBQ,XYZ");
            EXPECT_EQ(boxes.LastText(), L"The message was not accepted.");
            // A refused command stays in the edit field, so that it can be corrected, and does not
            // enter the history.
            EXPECT_EQ(page.Item(IDC_TROUBLESHOOT_COMMAND)->GetText(), L"$PZEBQ,XYZ");
            gps.userCommandResult = 1;
            Send(page, L"$PZEBS,MDM,PAR,PIN,1234,PTC,0");
            Send(page, std::wstring(400, L'A')); // at most 383 characters go
            // Newest first. The repeated MEM kept its old place at the bottom instead of moving
            // up, XYZ is absent because it was refused, and the command with the PIN is still
            // listed while the page is open.
            EXPECT_EQ(Entries(page, IDC_TROUBLESHOOT_COMMAND),
                      (std::vector<std::wstring>{std::wstring(383, L'A'), L"$PZEBS,MDM,PAR,PIN,1234,PTC,0", L"$PZEBQ,NTR",
                                                 L"$PZEBQ,RID", L"$PZEBQ,MEM"}));
            ASSERT_TRUE(TakePicture(sheet, "troubleshoot_page.png"));
        },
        ui::IdCancel);
    const std::vector<std::string> sent = gps.Sent();
    EXPECT_EQ(Count(sent, "$PZEBQ,MEM"), 3); // the page's own memory question, then the two sends
    // The cut is made before sending, so the receiver gets the same 383 characters that the
    // history keeps.
    EXPECT_EQ(Count(sent, std::string(383, 'A')), 1);
    // Cancel saves the history, without the command holding the PIN.
    EXPECT_EQ(HistoryFile(), std::string(383, 'A') + "\r\n$PZEBQ,NTR\r\n$PZEBQ,RID\r\n$PZEBQ,MEM\r\n");

    // The next page reads it back.
    CTroubleshootPage again([&gps]() -> GpsCom* { return &gps; });
    Run(again, [&](ui::Dialog&) {
        EXPECT_EQ(Entries(again, IDC_TROUBLESHOOT_COMMAND),
                  (std::vector<std::wstring>{std::wstring(383, L'A'), L"$PZEBQ,NTR", L"$PZEBQ,RID", L"$PZEBQ,MEM"}));
        EXPECT_EQ(again.Item(IDC_TROUBLESHOOT_COMMAND)->GetText(), L"");
    });
}

// Lines are C0 to C249, and the box is filled in file order, so index 199 holds C199 and the last
// 50 lines are dropped. The sheet ends with OK here, which writes the shortened list back.
TEST_F(TroubleshootPageTest, a_history_of_250_lines_loads_and_saves_the_first_200) {
    {
        std::ofstream out(root_ + "/SendCmd.log", std::ios::binary);
        for (int i = 0; i < 250; ++i)
            out << "$PZEBQ,C" << i << "\r\n";
    }
    RecordingGps gps;
    CTroubleshootPage page([&gps]() -> GpsCom* { return &gps; });
    Run(page, [&](ui::Dialog&) {
        EXPECT_EQ(Box(page, IDC_TROUBLESHOOT_COMMAND).GetCount(), 200);
        EXPECT_EQ(Box(page, IDC_TROUBLESHOOT_COMMAND).GetLBText(199), L"$PZEBQ,C199");
    });
    EXPECT_EQ(ParseCommandHistory(HistoryFile()).size(), 200u);
}

TEST_F(TroubleshootPageTest, ok_sends_a_changed_memory_and_switches_recording_as_checked) {
    const struct {
        const char* label;
        int pickStorage; // -1 leaves it
        int check;
        // The first triple is used up when the page opens, where on = 0 ends the questions at once
        // and nothing is sent. The second answers the question asked after recording was switched
        // on at OK.
        std::vector<std::array<int, 3>> atl; // the replies during the page's life
        std::vector<std::string> sentOnOk;
        const wchar_t* message;
    } cases[] = {
        {"unchecked switches off though it was off", -1, 0, {{0, 0, 0}}, {"$PZEBS,ATL,OFF"}, nullptr},
        {"a new memory", 1, 0, {{0, 0, 0}}, {"$PZEBS,MEM,1", "$PZEBS,ATL,OFF"}, nullptr},
        {"recording starts", -1, 1, {{0, 0, 0}, {1, 0, 1}}, {"$PZEBS,ATL,ON", "$PZEBQ,ATL"}, nullptr},
        {"recording does not start", -1, 1, {{0, 0, 0}, {1, 0, 0}},
         {"$PZEBS,ATL,ON", "$PZEBQ,ATL", "$PZEBS,ATL,OFF"}, L"Error recording debug data"},
    };
    for (const auto& c : cases) {
        RecordingGps gps;
        gps.atlReplies = c.atl;
        CTroubleshootPage page([&gps]() -> GpsCom* { return &gps; });
        // Skips the default wait of 5000 ms between switching recording on and asking about it.
        page.debugStartWaitMs = 0;
        ui::MessageBoxRecorder boxes;
        std::size_t before = 0;
        Run(page, [&](ui::Dialog&) {
            if (c.pickStorage >= 0)
                Box(page, IDC_TROUBLESHOOT_STORAGE).PickByUser(c.pickStorage);
            page.ItemAs<ui::CheckBox>(IDC_TROUBLESHOOT_DEBUG)->SetCheck(c.check);
            // Marks how many commands opening the page has sent; only those after this index come
            // from OK and are compared below.
            before = gps.Sent().size();
        });
        const std::vector<std::string> sent = gps.Sent();
        EXPECT_EQ(std::vector<std::string>(sent.begin() + before, sent.end()), c.sentOnOk) << c.label;
        // LastText is empty when no message was shown, which is what a null `message` expects.
        EXPECT_EQ(boxes.LastText(), c.message ? c.message : L"") << c.label;
    }
}

TEST_F(TroubleshootPageTest, a_command_reaches_the_simulated_receiver_and_its_debug_recording_is_switched_off) {
    simreceiver::SimConfig config;
    config.streamAtPowerUp = false;
    simreceiver::SimReceiver sim(config);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    // The port name must lead to the simulator before the driver opens COM4.
    test_link::LinkPort("COM4", sim.SlavePath());
    ZebGpsCom driver(test_link::FastTimings(2000));
    ASSERT_TRUE(driver.Open(L"COM4:"));
    CTroubleshootPage page([&driver]() -> GpsCom* { return &driver; });
    page.debugStartWaitMs = 0;
    ui::MessageBoxRecorder boxes;
    Run(page, [&](ui::Dialog&) {
        // A typed command does not update the storage box. Its selection still equals the initial
        // one at OK, so the page sends no memory command of its own and the "1" checked below
        // comes from this line.
        Send(page, L"$PZEBS,MEM,1");
        EXPECT_EQ(boxes.LastText(), L"The message was accepted.");
        Send(page, L"$PZEBS,NOSUCH,1");
        EXPECT_EQ(boxes.LastText(), L"The message was not accepted.");
        // Only sets the box; the ON command goes out when Run presses OK.
        page.ItemAs<ui::CheckBox>(IDC_TROUBLESHOOT_DEBUG)->SetCheck(1);
    });
    // This receiver never reports recording: it is switched off again, and the user told.
    EXPECT_EQ(boxes.LastText(), L"Error recording debug data");
    const simreceiver::ReceiverState state = sim.State();
    EXPECT_EQ(state.settings.at("MEM"), "1");
    // The stored value has further fields after the comma, so only its first four characters are
    // compared.
    EXPECT_EQ(state.settings.at("ATL").substr(0, 4), "OFF,");
    // The refused NOSUCH command was never put in the history, so one line is saved.
    EXPECT_EQ(HistoryFile(), "$PZEBS,MEM,1\r\n");
    driver.Close();
}

} // namespace
