// The receiver sheet's receiver, antenna and recording pages offscreen, scripted as a user would act
// on them: against the simulated receiver over a pseudo-terminal where its state shows what the page
// sent, and against a recording driver where the test needs a model, a reply or a refusal.
#include "app/config/antenna_height_page.h"
#include "app/config/gps_receiver_page.h"
#include "app/config/raw_data_page.h"
#include "app/config/receiver_config_resources.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/tests/page_picture.h"
#include "app/receiver/tests/test_link.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "tools/simreceiver/sim_receiver.h"

#include "recording_gps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The tests drive each page through its controls inside a real modal sheet, then look at the
// page's fields and at what the driver received. The helpers find controls by resource id and are
// static, so they work on a page built in the test as well as on a fixture member.
class ReceiverPagesTest : public ::testing::Test {
protected:
    // The resources have to be in place before a page is shown, because its template and texts
    // come from them. The keyboard setting is stored, so it is put at a known value whatever ran
    // before.
    void SetUp() override {
        test_link::DeviceRootForTests();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        StoreLargeKeyboard(false);
    }

    // Runs `page` alone in a sheet; `onSheet` acts on it and presses its buttons. A sheet `onSheet`
    // leaves open is cancelled. Returns the sheet's result.
    static int Run(ui::PropertyPage& page, const std::function<void(ui::Dialog& sheet)>& onSheet) {
        ui::PropertySheet sheet(L"Settings");
        sheet.AddPage(page);
        // DoModal does not return until the sheet ends, so the script has to be hooked in
        // beforehand. The address check keeps the script from running again for some other modal
        // dialog that opens meanwhile.
        ui::ScopedModalHook modal([&](ui::Dialog& d) {
            if (&d == &sheet)
                onSheet(d);
        });
        return sheet.DoModal();
    }

    static void Type(ui::PropertyPage& page, int id, const std::wstring& text) {
        // An ASSERT here leaves only this helper, and the calling test goes on. It also needs a
        // function returning void, which is why the helpers that assert return nothing.
        ASSERT_NE(page.Item(id), nullptr);
        page.Item(id)->SetText(text);
    }
    static void Click(ui::PropertyPage& page, int id) {
        auto* button = page.ItemAs<ui::Button>(id);
        ASSERT_NE(button, nullptr);
        button->Click();
    }
    // One id may name a combo box or a list box; the cast that does not fit is skipped. A control
    // of neither kind gives an empty list. Hidden controls are read too, which the test for models
    // 9 and 10 relies on.
    static std::vector<std::wstring> Entries(ui::PropertyPage& page, int id) {
        std::vector<std::wstring> texts;
        if (auto* combo = page.ItemAs<ui::ComboBox>(id))
            for (int i = 0; i < combo->GetCount(); ++i)
                texts.push_back(combo->GetLBText(i));
        if (auto* list = page.ItemAs<ui::ListBox>(id))
            for (int i = 0; i < list->GetCount(); ++i)
                texts.push_back(list->GetText(i));
        return texts;
    }
    // A control that does not exist counts as not shown, and likewise as not enabled in the next
    // helper.
    static bool Shown(ui::PropertyPage& page, int id) { return page.Item(id) && page.Item(id)->IsVisible(); }
    static bool Enabled(ui::PropertyPage& page, int id) { return page.Item(id) && page.Item(id)->IsEnabled(); }
};

// --- antenna page ---------------------------------------------------------------------------------

TEST_F(ReceiverPagesTest, leaving_the_antenna_page_sets_a_slant_ktr205_in_the_simulated_receiver) {
    // This test goes the whole way: page, driver, pseudo-terminal and simulator. The simulator has
    // to be started before its slave path can be linked as COM4, and the link must exist before
    // the driver opens that port.
    simreceiver::SimConfig config;
    config.streamAtPowerUp = false;
    simreceiver::SimReceiver sim(config);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    test_link::LinkPort("COM4", sim.SlavePath());
    ZebGpsCom driver(test_link::FastTimings(2000));
    ASSERT_TRUE(driver.Open(L"COM4:"));

    // The page gets a function that returns the driver, not the driver itself. Ownership stays
    // with the test, so the driver has to outlive the run of the sheet.
    CAntennaHeightPage page([&driver]() -> GpsCom* { return &driver; });
    // Sending has to be switched on; a page without this flag leaves the receiver alone, as the
    // logging sheet's test shows.
    page.sendToReceiver = 1;
    page.SelectAntennaByName(L"KTR205");
    const int result = Run(page, [&](ui::Dialog& sheet) {
        EXPECT_EQ(Entries(page, IDC_ANTENNA_TYPE).size(), 5u); // no own antenna for an internal receiver
        EXPECT_TRUE(Shown(page, IDC_ANTENNA_TYPE));
        EXPECT_FALSE(Shown(page, IDC_ANTENNA_VIRTUAL));
        EXPECT_EQ(page.Item(IDC_ANTENNA_UNIT)->GetText(), L"m");
        Type(page, IDC_ANTENNA_HEIGHT, L"1.5");
        ASSERT_TRUE(TakePicture(sheet, "antenna_height_page.png"));
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(result, ui::IdOk);
    const std::vector<std::string> received = sim.ReceivedCommands();
    // The driver may send other commands of its own, so the antenna command is searched for by its
    // prefix instead of being expected at a fixed position.
    const auto antenna = std::find_if(received.begin(), received.end(), [](const std::string& line) {
        return line.rfind("$PZEBS,ANT,", 0) == 0;
    });
    ASSERT_NE(antenna, received.end());
    // The line arrives with its checksum, which starts at the asterisk and is cut off before
    // comparing.
    EXPECT_EQ(antenna->substr(0, antenna->find('*')), "$PZEBS,ANT,1.500,0.1050,-0.0410");
    const simreceiver::ReceiverState state = sim.State();
    // One ANT command fills two settings in the simulator: the height with S for slant under ANH,
    // and the two geometry numbers under ANT. The name comes from the separate ANP command.
    EXPECT_EQ(state.settings.at("ANH"), "1.500,S");
    EXPECT_EQ(state.settings.at("ANT"), "0.1050,-0.0410");
    EXPECT_EQ(state.settings.at("ANP"), "KTR205");
    std::wstring name;
    double radius = 0, offset = 0;
    page.GetSelectedAntenna(name, radius, offset);
    EXPECT_EQ(name, L"KTR205");
    EXPECT_EQ(page.height, 1.5);
    // Measurement 0 is slant, matching the S the simulator holds.
    EXPECT_EQ(page.measurement, 0);
    driver.Close();
}

// The limit is checked in the unit on display, but the command is always in metres here: 15 ft
// times 0.3048 is 4.572 m.
TEST_F(ReceiverPagesTest, in_feet_16_is_refused_and_15_goes_as_4_572_m) {
    RecordingGps gps;
    CAntennaHeightPage page([&gps]() -> GpsCom* { return &gps; });
    page.sendToReceiver = 1;
    page.distUnits = 1;
    page.antennaIndex = 2;
    // The recorder has to be alive while the sheet runs, so that the message box raised by OK is
    // caught and its text kept.
    ui::MessageBoxRecorder boxes;
    Run(page, [&](ui::Dialog& sheet) {
        EXPECT_EQ(page.Item(IDC_ANTENNA_UNIT)->GetText(), L"ft");
        Click(page, IDC_ANTENNA_VERTICAL);
        Type(page, IDC_ANTENNA_HEIGHT, L"16");
        sheet.PressButton(ui::IdOk);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(boxes.LastText(), L"Please enter a number between 0 and 15.");
        // The input is checked before anything goes to the receiver, so a refused height leaves no
        // half-finished setup behind.
        EXPECT_TRUE(gps.Sent().empty());
        Type(page, IDC_ANTENNA_HEIGHT, L"15");
        sheet.PressButton(ui::IdOk);
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_EQ(gps.Sent(), (std::vector<std::string>{"$PZEBS,ANH,4.572000,V", "$PZEBS,ANP,OWN,ZEB407310"}));
}

// The fields set here would bring an antenna type on other models: a table antenna is selected and
// the own antenna is offered. The model overrides both, so a single ANH command is left.
TEST_F(ReceiverPagesTest, models_9_and_10_get_the_height_alone_and_show_no_antenna_type) {
    for (int model : {9, 10}) {
        RecordingGps gps;
        gps.model = model;
        CAntennaHeightPage page([&gps]() -> GpsCom* { return &gps; });
        page.sendToReceiver = 1;
        page.offerOwnAntenna = 1;
        page.showVirtualAntenna = 1;
        page.antennaIndex = 1;
        Run(page, [&](ui::Dialog& sheet) {
            EXPECT_FALSE(Shown(page, IDC_ANTENNA_TYPE)) << model;
            EXPECT_FALSE(Shown(page, IDC_ANTENNA_TYPE_LABEL)) << model;
            EXPECT_TRUE(Shown(page, IDC_ANTENNA_VIRTUAL)) << model;
            // The type list is hidden but still filled, with the own antenna last.
            EXPECT_EQ(Entries(page, IDC_ANTENNA_TYPE).back(), L"Veltra G1/G2");
            Type(page, IDC_ANTENNA_HEIGHT, L"2");
            sheet.PressButton(ui::IdOk);
        });
        EXPECT_EQ(gps.Sent(), std::vector<std::string>{"$PZEBS,ANH,2.000000,S"}) << model;
    }
}

// The measurement is left at slant, so OK sends ANT and then ANP. Refusing one or the other shows
// that each failure has its own message, and in both cases the typed height must survive for
// another try.
TEST_F(ReceiverPagesTest, a_refused_command_keeps_the_antenna_page_with_its_message) {
    const struct {
        const char* refused;
        const wchar_t* message;
    } cases[] = {{"ANT", L"Cannot set antenna height."}, {"ANP", L"Cannot set antenna type."}};
    for (const auto& c : cases) {
        RecordingGps gps;
        gps.refused = {c.refused};
        CAntennaHeightPage page([&gps]() -> GpsCom* { return &gps; });
        page.sendToReceiver = 1;
        page.antennaIndex = 3;
        ui::MessageBoxRecorder boxes;
        Run(page, [&](ui::Dialog& sheet) {
            Type(page, IDC_ANTENNA_HEIGHT, L"1.8");
            sheet.PressButton(ui::IdOk);
            EXPECT_FALSE(sheet.IsEnded()) << c.refused;
            EXPECT_EQ(page.Item(IDC_ANTENNA_HEIGHT)->GetText(), L"1.8");
            // The driver accepts commands from here on, so the second OK in the same open sheet
            // succeeds without any retyping.
            gps.refused.clear();
            sheet.PressButton(ui::IdOk);
            EXPECT_TRUE(sheet.IsEnded()) << c.refused;
        });
        // The single box belongs to the first OK; the successful retry shows none.
        EXPECT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.LastText(), c.message);
    }
}

TEST_F(ReceiverPagesTest, the_logging_sheet_antenna_page_sends_nothing_and_a_stored_own_antenna_reads_unknown) {
    RecordingGps gps;
    CAntennaHeightPage page([&gps]() -> GpsCom* { return &gps; });
    // The name is looked up before the sheet exists and against all six choices, so it gives 5
    // even though this page will list only five entries, 0 to 4.
    page.SelectAntennaByName(L"Veltra G1/G2");
    EXPECT_EQ(page.antennaIndex, 5);
    // Showing the page and pressing OK is enough to replace the index that does not fit.
    Run(page, [&](ui::Dialog& sheet) { sheet.PressButton(ui::IdOk); });
    EXPECT_EQ(page.antennaIndex, 0); // beyond the list of an internal receiver
    EXPECT_TRUE(gps.Sent().empty());
}

// --- recording page -------------------------------------------------------------------------------

TEST_F(ReceiverPagesTest, the_recording_page_offers_the_model_s_memories_and_shows_the_current_file) {
    RecordingGps gps;
    gps.model = 10;
    gps.currentFile = L"\\USB\\site0017.raw";
    CRawDataPage page([&gps]() -> GpsCom* { return &gps; });
    page.record = 1;
    // This is a memory kind, not a list position. Model 10 lists kinds 0 and 2, so kind 2 is
    // selected at position 1, and OK has to turn position 1 back into 2.
    page.storage = 2;
    Run(page, [&](ui::Dialog& sheet) {
        EXPECT_EQ(Entries(page, IDC_RAW_STORAGE), (std::vector<std::wstring>{L"Internal memory", L"USB Mass Storage Device"}));
        EXPECT_EQ(page.ItemAs<ui::ComboBox>(IDC_RAW_STORAGE)->GetCurSel(), 1);
        EXPECT_FALSE(Enabled(page, IDC_RAW_STORAGE)); // not while the receiver records
        EXPECT_FALSE(Shown(page, IDC_RAW_RECORD_GPX));
        EXPECT_EQ(page.Item(IDC_RAW_FILE)->GetText(), L"site0017.raw");
        // A file directly under its location has no folder, and the page says so in words instead
        // of leaving the field blank.
        EXPECT_EQ(page.Item(IDC_RAW_FOLDER)->GetText(), L"None");
        EXPECT_EQ(page.Item(IDC_RAW_LOCATION)->GetText(), L"USB");
        EXPECT_TRUE(Shown(page, IDC_RAW_LOCATION_LABEL));
        ASSERT_TRUE(TakePicture(sheet, "raw_data_page.png"));
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(page.storage, 2);

    // An external receiver shows only the file; recording off, or no reply, shows no file at all.
    const struct {
        // The three cases each take away one condition for showing the file's details: an internal
        // receiver, recording switched on, and an answer to the file query.
        int record;
        int external;
        bool silent;
        bool file, location;
    } cases[] = {{1, 1, false, true, false}, {0, 0, false, false, false}, {1, 0, true, false, false}};
    for (const auto& c : cases) {
        RecordingGps other;
        other.currentFile = L"/SD/jobs/day/a.raw";
        // The driver still has a current file, but the query for it goes unanswered, so the page
        // has nothing to show.
        if (c.silent)
            other.silent = {"FIL"};
        CRawDataPage shown([&other]() -> GpsCom* { return &other; });
        shown.record = c.record;
        shown.externalReceiver = c.external;
        shown.storage = 7; // no such memory: the first entry
        Run(shown, [&](ui::Dialog& sheet) {
            EXPECT_EQ(Entries(shown, IDC_RAW_STORAGE).size(), 3u);
            EXPECT_EQ(Shown(shown, IDC_RAW_FILE), c.file);
            EXPECT_EQ(Shown(shown, IDC_RAW_LOCATION), c.location);
            EXPECT_EQ(Shown(shown, IDC_RAW_FOLDER_LABEL), c.location);
            if (c.file) {
                EXPECT_EQ(shown.Item(IDC_RAW_FILE)->GetText(), L"a.raw");
            }
            // The choice is made in every case, but it only takes effect where the list is
            // enabled. With recording off, position 1 is stored as kind 1; with recording on, the
            // entry stays at 0.
            shown.ItemAs<ui::ComboBox>(IDC_RAW_STORAGE)->PickByUser(1);
            sheet.PressButton(ui::IdOk);
        });
        EXPECT_EQ(shown.storage, c.record ? 0 : 1) << c.record; // a disabled list keeps its entry
    }
}

TEST_F(ReceiverPagesTest, a_bad_interval_keeps_the_recording_page_with_the_receiver_s_rule) {
    RecordingGps gps;
    CRawDataPage page([&gps]() -> GpsCom* { return &gps; });
    ui::MessageBoxRecorder boxes;
    Run(page, [&](ui::Dialog& sheet) {
        EXPECT_EQ(page.Item(IDC_RAW_INTERVAL)->GetText(), L"1");
        // The three inputs fail for different reasons: a fraction that is not offered, a value
        // above 999, and text without a number. Each must leave the sheet open so the next can be
        // typed.
        for (const wchar_t* bad : {L"0.25", L"1000", L"x"}) {
            Type(page, IDC_RAW_INTERVAL, bad);
            sheet.PressButton(ui::IdOk);
            EXPECT_FALSE(sheet.IsEnded()) << bad;
        }
        Type(page, IDC_RAW_INTERVAL, L"0.05");
        sheet.PressButton(ui::IdOk);
        EXPECT_TRUE(sheet.IsEnded());
    });
    // One message for each bad input and none for the accepted one.
    ASSERT_EQ(boxes.Calls().size(), 3u);
    EXPECT_EQ(boxes.LastText(), L"Bad raw data\noutput interval\nInterval can be 0.05s,0.1s,0.2s,\n0.5s,1-999s ");
    // The interval is kept as a float, which cannot hold 0.05 exactly, so it is compared with a
    // tolerance.
    EXPECT_FLOAT_EQ(page.interval, 0.05f);
}

TEST_F(ReceiverPagesTest, the_advanced_page_carries_the_rtcm_transformation_choice_both_ways) {
    // This page needs no driver: the choice only travels from the field to the check box and, on
    // OK, back again.
    CRoverAdvancedConfigPage page;
    page.rtcmCoordTransform = 1;
    Run(page, [&](ui::Dialog& sheet) {
        auto* check = page.ItemAs<ui::CheckBox>(IDC_RTCM_COORD_TRANSFORM);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->GetCheck(), 1);
        ASSERT_TRUE(TakePicture(sheet, "rover_advanced_page.png"));
        // A click toggles the box, so the stored 1 becomes 0. Starting from 1 also proves that the
        // field was loaded, since a box left clear would end up at 1.
        check->Click();
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(page.rtcmCoordTransform, 0);
}

// --- receiver page --------------------------------------------------------------------------------

class ReceiverPageTest : public ReceiverPagesTest {
protected:
    // The base setup has to be called explicitly because this one overrides it. The two callbacks
    // then stand in for the program: one makes a driver and the other puts it in use, and both
    // note what the page asked for.
    void SetUp() override {
        ReceiverPagesTest::SetUp();
        page_.makeDriver = [this](bool bluetooth) {
            made_.push_back(bluetooth);
            return std::make_unique<RecordingGps>();
        };
        // The driver is taken over by value and destroyed on return, so no connection is made. The
        // result comes from connects_, which a test may change even while the sheet is open.
        page_.replaceReceiver = [this](std::unique_ptr<GpsCom> driver, const std::wstring& openName) {
            opened_.push_back(openName);
            EXPECT_NE(driver, nullptr);
            return connects_;
        };
    }
    std::vector<std::wstring> Devices() { return Entries(page_, IDC_RECEIVER_DEVICES); }
    int SelectedDevice() { return page_.ItemAs<ui::ListBox>(IDC_RECEIVER_DEVICES)->GetCurSel(); }

    // Tests that build their own page instead of using this one get none of the callbacks set up
    // above.
    CGpsReceiverPage page_;
    std::vector<bool> made_;
    std::vector<std::wstring> opened_;
    bool connects_ = true;
};

// The whole text identifies a device, including the part in brackets and the number after the
// colon. The two constants differ in the name and in the last digit within the brackets.
constexpr wchar_t kRoverA[] = L"Rover A (0011A2B3C4D5):1";
constexpr wchar_t kRoverB[] = L"Rover B (0011A2B3C4D6):1";

// Each known device ends with a semicolon. Reading stops at the first empty piece, so in the last
// case Rover B is dropped although it is properly ended, and so is the x after the last semicolon.
// A last used device that is not in the list is appended and selected.
TEST_F(ReceiverPageTest, the_known_devices_fill_the_list_and_the_last_used_one_is_selected_by_exact_text) {
    const std::wstring two = std::wstring(kRoverA) + L";" + kRoverB + L";";
    const struct {
        const char* label;
        std::wstring known;
        std::wstring last;
        std::vector<std::wstring> listed;
        // With no last used device, a single entry is selected by itself, while two leave the
        // choice open at -1.
        int selected;
    } cases[] = {
        {"two known, none last", two, L"", {kRoverA, kRoverB}, -1},
        {"one known, none last", std::wstring(kRoverA) + L";", L"", {kRoverA}, 0},
        {"last one known", two, kRoverB, {kRoverA, kRoverB}, 1},
        {"last one new", std::wstring(kRoverA) + L";", kRoverB, {kRoverA, kRoverB}, 1},
        {"last one known in another case", L"ROVER A (0011A2B3C4D5):1;", kRoverA,
         {L"ROVER A (0011A2B3C4D5):1", kRoverA}, 1},
        {"text after the last ; and an empty piece", std::wstring(kRoverA) + L";;" + kRoverB + L";x", L"", {kRoverA}, 0},
    };
    for (const auto& c : cases) {
        CGpsReceiverPage page;
        page.knownDevices = c.known;
        page.bluetoothDevice = c.last;
        page.receiverKind = 1;
        // The script only looks, so the sheet is cancelled afterwards.
        Run(page, [&](ui::Dialog&) {
            EXPECT_EQ(Entries(page, IDC_RECEIVER_DEVICES), c.listed) << c.label;
            EXPECT_EQ(page.ItemAs<ui::ListBox>(IDC_RECEIVER_DEVICES)->GetCurSel(), c.selected) << c.label;
        });
    }
}

TEST_F(ReceiverPageTest, the_radio_buttons_enable_the_port_or_the_device_controls) {
    page_.receiverKind = 1;
    page_.usesBluetooth = 1;
    page_.externalComPort = L"COM3";
    Run(page_, [&](ui::Dialog&) {
        EXPECT_EQ(Entries(page_, IDC_RECEIVER_PORT).size(), 10u);
        // The position in the port list equals the port number, so COM3 is entry 3. The test that
        // switches ports counts on this when it picks entry 5 for COM5.
        EXPECT_EQ(page_.ItemAs<ui::ComboBox>(IDC_RECEIVER_PORT)->GetCurSel(), 3);
        EXPECT_TRUE(Enabled(page_, IDC_RECEIVER_DEVICES));
        EXPECT_TRUE(Enabled(page_, IDC_RECEIVER_ADD));
        EXPECT_FALSE(Enabled(page_, IDC_RECEIVER_PORT));
        Click(page_, IDC_RECEIVER_SERIAL);
        // The field follows the click at once, before OK, because the enabling of the other
        // controls depends on it.
        EXPECT_EQ(page_.usesBluetooth, 0);
        EXPECT_TRUE(Enabled(page_, IDC_RECEIVER_PORT));
        EXPECT_TRUE(page_.Item(IDC_RECEIVER_PORT)->HasFocus());
        EXPECT_FALSE(Enabled(page_, IDC_RECEIVER_DEVICES));
        EXPECT_FALSE(Enabled(page_, IDC_RECEIVER_DELETE));
        Click(page_, IDC_RECEIVER_INTERNAL);
        for (int id : {IDC_RECEIVER_BLUETOOTH, IDC_RECEIVER_SERIAL, IDC_RECEIVER_PORT, IDC_RECEIVER_DEVICES,
                       IDC_RECEIVER_ADD, IDC_RECEIVER_DELETE})
            EXPECT_FALSE(Enabled(page_, id)) << id;
        // Going back to the external receiver restores the serial choice made earlier, so the port
        // list is enabled again and not the device list.
        Click(page_, IDC_RECEIVER_EXTERNAL);
        EXPECT_TRUE(Enabled(page_, IDC_RECEIVER_PORT));
        EXPECT_TRUE(Enabled(page_, IDC_RECEIVER_INTERNAL));
    });
    // A handheld without an internal receiver cannot choose it.
    for (int deviceClass : {0, 1}) {
        CGpsReceiverPage page;
        page.deviceClass = deviceClass;
        page.receiverKind = 1;
        Run(page, [&](ui::Dialog&) { EXPECT_FALSE(Enabled(page, IDC_RECEIVER_INTERNAL)) << deviceClass; });
    }
}

// The page starts out connected to Rover A and ends on Rover C, so OK has to switch the receiver.
// Along the way the list shrinks to nothing, which covers the selection at both ends.
TEST_F(ReceiverPageTest, add_and_del_keep_a_selection_and_the_known_devices_follow_the_list) {
    page_.receiverKind = 1;
    page_.knownDevices = std::wstring(kRoverA) + L";" + kRoverB + L";";
    page_.connectedPort = kRoverA;
    std::vector<std::wstring> offered;
    // This takes the place of the search dialog: it notes the devices already listed and always
    // returns the same new one.
    page_.scanForDevice = [&](const std::vector<std::wstring>& listed, std::wstring& chosen) {
        offered = listed;
        chosen = L"Rover C (0011A2B3C4D7):2";
        return true;
    };
    int told = 0;
    // The uneven weights let one number check both count and argument: a total of 1 is possible
    // only with a single call for an external receiver.
    page_.externalChosen = [&](bool external) { told += external ? 1 : 100; };
    Run(page_, [&](ui::Dialog& sheet) {
        page_.ItemAs<ui::ListBox>(IDC_RECEIVER_DEVICES)->PickByUser(1);
        EXPECT_EQ(page_.selectedDeviceText, kRoverB);
        Click(page_, IDC_RECEIVER_DELETE);
        EXPECT_EQ(Devices(), std::vector<std::wstring>{kRoverA});
        EXPECT_EQ(SelectedDevice(), 0);
        Click(page_, IDC_RECEIVER_ADD);
        EXPECT_EQ(offered, std::vector<std::wstring>{kRoverA});
        EXPECT_EQ(SelectedDevice(), 1);
        ASSERT_TRUE(TakePicture(sheet, "gps_receiver_page.png"));
        Click(page_, IDC_RECEIVER_DELETE);
        // No device is picked between the two clicks. The second one removes Rover A only because
        // deleting Rover C moved the selection to it.
        Click(page_, IDC_RECEIVER_DELETE);
        EXPECT_TRUE(Devices().empty());
        sheet.PressButton(ui::IdOk); // Bluetooth without a device: the page stays, no message
        EXPECT_FALSE(sheet.IsEnded());
        Click(page_, IDC_RECEIVER_ADD);
        sheet.PressButton(ui::IdOk);
        EXPECT_TRUE(sheet.IsEnded());
    });
    // The stored text is rebuilt from the list, so the deleted rovers are gone and the closing
    // semicolon is back.
    EXPECT_EQ(page_.knownDevices, L"Rover C (0011A2B3C4D7):2;");
    EXPECT_EQ(page_.bluetoothDevice, L"Rover C (0011A2B3C4D7):2");
    // A Bluetooth device is opened by its full text as it stands, whereas a port name gets a colon
    // appended.
    EXPECT_EQ(opened_, std::vector<std::wstring>{L"Rover C (0011A2B3C4D7):2"});
    EXPECT_EQ(made_, std::vector<bool>{true});
    EXPECT_EQ(told, 1);
}

// The page compares the chosen port with connectedPort to decide whether to switch. All three runs
// use the same page and the same recorders, so the expectations after each run build on what came
// before.
TEST_F(ReceiverPageTest, only_another_port_switches_and_a_failed_switch_keeps_the_page_to_retry) {
    page_.receiverKind = 1;
    page_.usesBluetooth = 0;
    page_.externalComPort = L"COM3";
    page_.connectedPort = L"COM3";
    int switched = 0;
    page_.receiverSwitched = [&] { ++switched; };
    ui::MessageBoxRecorder boxes;
    Run(page_, [&](ui::Dialog& sheet) {
        sheet.PressButton(ui::IdOk); // unchanged: nothing is sent, the connection stays
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_TRUE(opened_.empty());

    // From here the replacement fails until the flag is set again inside the script.
    connects_ = false;
    Run(page_, [&](ui::Dialog& sheet) {
        page_.ItemAs<ui::ComboBox>(IDC_RECEIVER_PORT)->PickByUser(5);
        sheet.PressButton(ui::IdOk);
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(boxes.LastText(), L"Cannot connect GPS");
        EXPECT_EQ(page_.connectedPort, L""); // so the Configuration command reconnects from the settings
        connects_ = true;
        sheet.PressButton(ui::IdOk);
        EXPECT_TRUE(sheet.IsEnded());
    });
    // Both attempts are listed, the failed one and the retry, and a new driver was made for each.
    // The callback for a completed switch ran only once.
    EXPECT_EQ(opened_, (std::vector<std::wstring>{L"COM5:", L"COM5:"}));
    EXPECT_EQ(made_, (std::vector<bool>{false, false}));
    EXPECT_EQ(page_.connectedPort, L"COM5");
    EXPECT_EQ(page_.externalComPort, L"COM5");
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(boxes.Calls().size(), 1u);

    // The internal receiver is reached on its own port; an empty one keeps the page.
    page_.receiverKind = 0;
    page_.internalPort = L"";
    Run(page_, [&](ui::Dialog& sheet) {
        sheet.PressButton(ui::IdOk);
        EXPECT_FALSE(sheet.IsEnded());
        // The port is changed in the field while the sheet is open, since the page reads it afresh
        // at each OK.
        page_.internalPort = L"COM1";
        sheet.PressButton(ui::IdOk);
        EXPECT_TRUE(sheet.IsEnded());
    });
    EXPECT_EQ(opened_.back(), L"COM1:");
    // Switching to the internal receiver leaves the stored external port as it was, ready for a
    // later return.
    EXPECT_EQ(page_.externalComPort, L"COM5");
}

TEST_F(ReceiverPageTest, the_page_s_driver_opens_the_simulated_receiver_it_chose) {
    simreceiver::SimConfig config;
    config.streamAtPowerUp = false;
    config.model = 9;
    simreceiver::SimReceiver sim(config);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    test_link::LinkPort("COM4", sim.SlavePath());
    std::unique_ptr<GpsCom> current;
    // These callbacks replace the recording ones from the setup with a real driver. They refer to
    // a local variable of this test, so they may run only while the test does.
    page_.makeDriver = [](bool) -> std::unique_ptr<GpsCom> {
        return std::make_unique<ZebGpsCom>(test_link::FastTimings(2000));
    };
    page_.replaceReceiver = [&](std::unique_ptr<GpsCom> driver, const std::wstring& openName) {
        // The page hands the driver over for good. It is kept here so that the test can question
        // the receiver after the sheet has closed.
        current = std::move(driver);
        return current->Open(openName);
    };
    page_.receiverKind = 1;
    page_.usesBluetooth = 0;
    page_.externalComPort = L"COM4";
    EXPECT_EQ(Run(page_, [&](ui::Dialog& sheet) { sheet.PressButton(ui::IdOk); }), ui::IdOk);
    ASSERT_NE(current, nullptr);
    int model = 0;
    // The simulator was given model 9, so reading it back proves that the opened driver really
    // talks to the simulator.
    EXPECT_TRUE(current->QueryReceiverId(model, 0));
    EXPECT_EQ(model, 9);
    EXPECT_EQ(page_.connectedPort, L"COM4");
    current->Close();
}

} // namespace
