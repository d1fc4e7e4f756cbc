// The Options command on the whole program, with the sheet scripted: the order of applying and its
// side effects, and what is done whatever the sheet's answer. The pages are edited through their
// controls.
#include "app/devices/e_compass_resources.h"
#include "app/forms/options_resources.h"
#include "app/frame/kvb_app.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/options_sheet.h"
#include "app/frame/tests/simulated_program_fixture.h"
#include "app/frame/tests/recording_receiver.h"
#include "app/map/raster_layer.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Shows `page` on its sheet as a tap on its tab does (the page left before reads its controls).
template <class Page> Page& Show(CSurveyOptionsSheet& sheet, Page& page) {
    // Activate a page before touching its controls, and finish with it before showing the next.
    // The check is not a fatal one because this function has to return a reference.
    EXPECT_TRUE(sheet.SetActivePage(page));
    return page;
}

ui::ComboBox& LinearUnits(CSurveyOptionsSheet& sheet) {
    // Shows the Units page on every call, so it can be used in the middle of an edit, whichever
    // page was active.
    return *Show(sheet, sheet.Units()).template ItemAs<ui::ComboBox>(IDC_UNITS_LINEAR);
}

void SetEdit(ui::Dialog& page, int id, const std::wstring& text) {
    page.Item(id)->SetText(text);
}

// Starts the whole program for each test and swaps in a recording receiver. Tests change settings
// on `app_`, edit the sheet through `Run`, and then compare the settings and the commands sent.
class Options : public frame_testing::ProgramRoot {
protected:
    void SetUp() override {
        ProgramRoot::SetUp();
        FirstNewDocument = 1;
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        {
            ui::MessageBoxRecorder startup; // no receiver here
            ASSERT_TRUE(app_.InitInstance());
        }
        doc_ = app_.GetDocument();
        ASSERT_NE(doc_, nullptr);
        // The document takes ownership, and `gps_` is a plain pointer that stays valid while the
        // document keeps this receiver. The swap needs the document, so it comes after start-up,
        // and what start-up sent to its own receiver is not recorded here.
        auto receiver = std::make_unique<RecordingReceiver>();
        gps_ = receiver.get();
        doc_->SetReceiver(std::move(receiver));
    }
    void TearDown() override {
        app_.OnExit();
        // The main window goes away through events, so they are pumped until it is gone and before
        // the instance is shut down. The limit of 20 rounds keeps a window that stays open from
        // hanging the tests.
        for (int i = 0; i < 20 && app_.GetMainWindow() != nullptr; ++i)
            ui::ProcessEvents(10);
        app_.ExitInstance();
        ProgramRoot::TearDown();
    }
    // Runs the command with the sheet edited by `edit` and answered `answer`.
    void Run(const std::function<void(CSurveyOptionsSheet&)>& edit, int answer = ui::IdOk) {
        int shown = 0;
        // The command shows the sheet modally, so this hook runs inside `OnOptions` and may
        // capture local variables by reference. It edits first and presses the button last,
        // because the press ends the sheet.
        ui::ScopedModalHook hook([&](ui::Dialog& dialog) {
            auto* sheet = dynamic_cast<CSurveyOptionsSheet*>(&dialog);
            // A fatal check in here leaves just the hook, not the test.
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->Caption(), L"Options");
            ++shown;
            if (edit)
                edit(*sheet);
            dialog.PressButton(answer);
        });
        app_.OnOptions();
        // Catches a command that shows no sheet, where the edits would silently not have run, as
        // well as one that shows it twice.
        EXPECT_EQ(shown, 1);
    }
    // What the receiver's configuration reports of the scripted receiver is answered whenever it comes.
    ui::MessageBoxRecorder receiverMessages_;
    // Declared after the message recorder, so the program is destroyed first and the recorder
    // still answers anything shown meanwhile.
    CKVBApp app_;
    CKVBDoc* doc_ = nullptr;
    RecordingReceiver* gps_ = nullptr;
};

TEST_F(Options, the_sheet_shows_its_pages_in_order_from_the_survey_page) {
    const std::vector<std::wstring> expected = {L"Survey", L"Units",     L"Feature Codes", L"Map",
                                                L"View",   L"E-compass", L"Tolerances",    L"External Devices",
                                                L"Voice",  L"Keyboard"};
    Run([&](CSurveyOptionsSheet& sheet) {
        std::vector<std::wstring> tabs;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs.push_back(sheet.GetPage(i)->TabText());
        EXPECT_EQ(tabs, expected);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.Survey());
    });
}

TEST_F(Options, a_change_of_unit_converts_the_antenna_heights_unrounded) {
    app_.AntennaHeight = 2;
    app_.BaseAntennaHeight = 1.5;
    Run([](CSurveyOptionsSheet& sheet) {
        EXPECT_EQ(LinearUnits(sheet).GetCurSel(), 0);
        LinearUnits(sheet).SetCurSel(1);
    });
    EXPECT_EQ(app_.DistUnits, 1);
    // The comparison is exact on purpose: 2 m * 3.280839895013123 has to arrive with all its
    // digits, not as the rounded text of an edit field.
    EXPECT_EQ(app_.AntennaHeight, 6.561679790026246);
    EXPECT_EQ(app_.BaseAntennaHeight, 1.5 * 3.280839895013123);
    EXPECT_EQ(app_.ShortUnitName, L"ft");
    Run([](CSurveyOptionsSheet& sheet) { LinearUnits(sheet).SetCurSel(0); });
    // Going back to metres gives 2 less one last binary digit. Rounding in either direction would
    // hide that and return a plain 2.
    EXPECT_EQ(app_.AntennaHeight, 1.9999999999999998);
}

TEST_F(Options, only_a_change_of_survey_mode_configures_the_receiver_again) {
    app_.SurveyMode = 0;
    app_.SurveyType = 1;
    Run([](CSurveyOptionsSheet& sheet) {
        Show(sheet, sheet.Survey()).ItemAs<ui::RadioButton>(IDC_SURVEY_CONTINUOUS)->Click();
    });
    EXPECT_EQ(app_.SurveyType, 2);
    // Changing the survey type alone sends nothing. The record is still empty at this point, so
    // whatever the check after the second run finds comes from the change of mode.
    EXPECT_TRUE(gps_->Sent().empty());
    Run([](CSurveyOptionsSheet& sheet) {
        Show(sheet, sheet.Survey()).ItemAs<ui::RadioButton>(IDC_SURVEY_POST_PROCESSING)->Click();
    });
    EXPECT_EQ(app_.SurveyMode, 1);
    EXPECT_FALSE(gps_->Sent().empty());
}

TEST_F(Options, the_sheet_sees_the_settings_and_its_values_are_taken_in_order) {
    app_.TruPulseDevicePort = L"COM4";
    app_.MarkerLocatorDevicePort = L"COM6";
    app_.MarkerLocatorDeviceBaudRateIndex = 2;
    app_.RD8000LocatorDevicePort = L"COM7";
    app_.ExtendedGpsStatus = 1;
    // Answers No to whatever the sheet asks. It is created after the fixture's recorder and
    // collects the messages of this test's run.
    ui::MessageBoxRecorder boxes(ui::IdNo);
    Run([](CSurveyOptionsSheet& sheet) {
        auto& devices = Show(sheet, sheet.Devices());
        // Every device in use is listed, in the order start-up opens them.
        ASSERT_EQ(devices.entries.size(), 3u);
        EXPECT_EQ(devices.entries[0].name, L"LTI Rangefinder");
        EXPECT_EQ(devices.entries[0].port, L"COM4");
        EXPECT_EQ(devices.entries[1].name, L"3M Dynatel Locator");
        EXPECT_EQ(devices.entries[1].baudIndex, 2);
        EXPECT_EQ(devices.entries[2].name, L"Radiodetection RD8000");
        // Entries are matched by name, not by position. The rangefinder moves to second place and
        // still gets its new port, the two devices left out lose theirs, and the last entry brings
        // a port and a baud index for a device that had none.
        devices.entries = {{L"Other device", L"COM5"}, {L"LTI Rangefinder", L"COM8"}, {L"Vivax vLocPro", L"COM9", 3}};
        auto& view = Show(sheet, sheet.View());
        EXPECT_TRUE(view.Item(IDC_VIEW_COURSE_UP)->IsEnabled());
        view.ItemAs<ui::RadioButton>(IDC_VIEW_COURSE_UP)->Click();
        // The setting was 1 before the sheet opened, so the 0 expected afterwards comes from the
        // empty selection and is not a default left alone.
        view.ItemAs<ui::ComboBox>(IDC_VIEW_GNSS_STATUS)->SetCurSel(-1); // only 1 means the two-line panel
        view.ItemAs<ui::CheckBox>(IDC_VIEW_SHOW_ALTITUDE)->SetCheck(0);
        Show(sheet, sheet.ECompassPage()).ItemAs<ui::CheckBox>(IDC_ECOMPASS_USE)->SetCheck(1);
        auto& tolerances = Show(sheet, sheet.Tolerances());
        SetEdit(tolerances, IDC_STAKEOUT_HORIZONTAL, L"0.02");
        SetEdit(tolerances, IDC_STAKEOUT_VERTICAL, L"0.04");
        SetEdit(tolerances, IDC_STAKEOUT_TOLERANCE, L"0.5");
        // No other page is shown after this one, so its controls are read by the OK itself and not
        // by a change of page.
        Show(sheet, sheet.Voice()).ItemAs<ui::CheckBox>(IDC_VOICE_GUIDANCE)->Click();
    });
    EXPECT_EQ(app_.TruPulseDevicePort, L"COM8");
    EXPECT_TRUE(app_.MarkerLocatorDevicePort.empty()) << "disconnected on the page";
    EXPECT_TRUE(app_.RD8000LocatorDevicePort.empty());
    EXPECT_EQ(app_.VLocProLocatorDevicePort, L"COM9");
    EXPECT_EQ(app_.VLocProLocatorDeviceBaudRateIndex, 3);
    EXPECT_EQ(app_.MapOrientation, 1);
    EXPECT_EQ(app_.ExtendedGpsStatus, 0);
    EXPECT_EQ(app_.ShowAltitude, 0);
    EXPECT_EQ(app_.StakeoutHRMS, 0.02);
    EXPECT_EQ(app_.StakeoutVRMS, 0.04);
    EXPECT_EQ(app_.StakeoutTolerance, 0.5);
    EXPECT_TRUE(app_.EnableVoiceGuidance);
    // The compass has no calibration here: offered, declined, refused.
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, L"E-compass has not been calibrated.\nDo you want to calibrate it now?");
    EXPECT_EQ(boxes.Calls()[1].text, L"Cannot use e-compass.");
    EXPECT_FALSE(app_.UseECompass);
    EXPECT_FALSE(doc_->Process().Handler().useECompass.load());

    // A raster layer in the background map keeps the map north up, whatever was chosen.
    doc_->GetBackgroundMap().AddLayer(new RasterLayer(L"\\My Documents\\photo.bmp"));
    Run([](CSurveyOptionsSheet& sheet) {
        auto& view = Show(sheet, sheet.View());
        EXPECT_FALSE(view.Item(IDC_VIEW_COURSE_UP)->IsEnabled());
        // `SetCheck` works on a disabled button, which a click would not be able to change. The
        // page thus asks for course up, and the setting was 1 from the first run, so the 0 below
        // shows that the raster layer overrules both.
        view.ItemAs<ui::RadioButton>(IDC_VIEW_NORTH_UP)->SetCheck(0);
        view.ItemAs<ui::RadioButton>(IDC_VIEW_COURSE_UP)->SetCheck(1);
    });
    EXPECT_EQ(app_.MapOrientation, 0);
}

// The View page's "Record GPX track" switches the track on and off; the track of the epochs between
// is a GPX file that xmllint and GDAL's GPX driver read.
TEST_F(Options, the_view_page_switches_the_gpx_track_that_the_peers_read) {
    std::filesystem::copy_file(std::string(VELTRA_SOURCE_ROOT) + "/data/program/gpx.txt",
                               Host("Program Files/Veltra Field/gpx.txt"));
    gps_->HoldIdle(true);
    doc_->Process().Start();
    // The argument is the state the box must show before the click. The second call passes 1,
    // which proves that the sheet picked up the setting made by the first.
    auto toggle = [this](int shownChecked) {
        Run([shownChecked](CSurveyOptionsSheet& sheet) {
            auto* box = Show(sheet, sheet.View()).ItemAs<ui::CheckBox>(IDC_VIEW_RECORD_GPX);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->IsVisible());
            EXPECT_EQ(box->GetCheck(), shownChecked);
            box->Click();
        });
    };
    toggle(0);
    EXPECT_EQ(app_.RecGpx, 1);
    // The latitudes are 60.1, 60.1001 and 60.1002. The last one is looked for in the output, to
    // show that the final epoch before switching off was written.
    for (int k = 0; k < 3; ++k)
        gps_->Publish(Epoch(60.1 + 1e-4 * k, 15.2, 50.0));
    toggle(1);
    EXPECT_EQ(app_.RecGpx, 0);
    gps_->Publish(Epoch(61.0, 15.2, 50.0)); // after the track was switched off
    std::string host;
    // The tools run on the host, so the device path has to be translated first. The file is read
    // after the track is switched off, since xmllint rejects a document whose elements are not
    // closed.
    ASSERT_TRUE(files::ToHostPath(files::kGpxTrackFile, host));
    EXPECT_EQ(std::system(("xmllint --noout '" + host + "'").c_str()), 0);
    std::string output;
    ASSERT_TRUE(frame_testing::PeerOutput("ogrinfo -ro -al -q '" + host + "' track_points 2>&1", output)) << output;
    size_t points = 0;
    // Counts the geometry lines. The search is case-sensitive, so the layer name `track_points`
    // does not add to it. The epoch at latitude 61 would make it four.
    for (size_t at = output.find("POINT"); at != std::string::npos; at = output.find("POINT", at + 1))
        ++points;
    EXPECT_EQ(points, 3u) << output;
    EXPECT_NE(output.find("60.1002"), std::string::npos) << output;
    gps_->HoldIdle(false);
}

TEST_F(Options, the_angle_format_and_the_tolerances_follow_the_units_page) {
    for (const int start : {0, 1}) {
        // The pass before left feet and changed tolerances behind, so the start values are set
        // again in metres.
        app_.SetDistUnits(0);
        app_.AngleFormat = start;
        app_.StakeoutHRMS = 0.06;
        app_.StakeoutVRMS = 0.12;
        app_.StakeoutTolerance = 0.1;
        Run([start](CSurveyOptionsSheet& sheet) {
            auto* angle = Show(sheet, sheet.Units()).ItemAs<ui::ComboBox>(IDC_UNITS_ANGLE);
            EXPECT_EQ(angle->GetCurSel(), start);
            angle->SetCurSel(1 - start);
            LinearUnits(sheet).SetCurSel(1);
            if (start == 1) {
                EXPECT_TRUE(sheet.GrabToPng(std::string(VELTRA_BINARY_ROOT) + "/options_sheet_units.png"));
            }
            // Leaving the Units page is enough for the new unit to reach this page, before any OK.
            // The tolerances appear rounded: 0.06 m is 0.197 ft and shows as 0.2, 0.12 m as 0.4,
            // and 0.1 m is 0.328 ft and shows as 0.33.
            auto& tolerances = Show(sheet, sheet.Tolerances());
            const std::wstring feet[] = {L"0.2", L"0.4", L"0.33"};
            const int edits[] = {IDC_STAKEOUT_HORIZONTAL, IDC_STAKEOUT_VERTICAL, IDC_STAKEOUT_TOLERANCE};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(tolerances.Item(edits[i])->GetText(), feet[i]) << start;
            if (start == 1) {
                EXPECT_TRUE(sheet.GrabToPng(std::string(VELTRA_BINARY_ROOT) + "/options_sheet_tolerances.png"));
            }
        });
        EXPECT_EQ(app_.AngleFormat, 1 - start);
        EXPECT_EQ(app_.DistUnits, 1);
        // The rounded texts are what is stored, converted back to metres: 0.2 * 0.3048 = 0.06096,
        // 0.4 * 0.3048 = 0.12192 and 0.33 * 0.3048 = 0.100584. A change of unit therefore shifts
        // the tolerances slightly, unlike the antenna heights.
        EXPECT_NEAR(app_.StakeoutHRMS, 0.06096, 1e-9);
        EXPECT_NEAR(app_.StakeoutVRMS, 0.12192, 1e-9);
        EXPECT_NEAR(app_.StakeoutTolerance, 0.100584, 1e-9);
    }
}

TEST_F(Options, cancel_changes_nothing_but_still_saves_the_background_map_and_clears_the_selection) {
    // Removed first, so that finding the file afterwards proves that this cancelled run wrote it.
    files::DeleteFile(BackgroundMapPath);
    doc_->selectedFeature = 3;
    Run([](CSurveyOptionsSheet& sheet) { LinearUnits(sheet).SetCurSel(2); }, ui::IdCancel);
    EXPECT_EQ(app_.DistUnits, 0);
    EXPECT_TRUE(files::FileExists(BackgroundMapPath));
    EXPECT_EQ(doc_->selectedFeature, -1);
}

} // namespace
