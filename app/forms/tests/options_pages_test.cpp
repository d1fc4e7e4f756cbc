// The options sheet's own pages offscreen: the survey page's interlocks, the tolerances in the
// sheet's unit with metres handed back, and the voice switch.
#include "app/forms/form_ids.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/options_pages.h"
#include "app/forms/options_resources.h"
#include "app/forms/tests/page_picture.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Runs the option pages inside a real property sheet, offscreen. A test sets a page's public
// fields, passes the page to RunSheet with a script that works the controls and presses OK or
// Cancel, and reads the fields again once the sheet has ended. The pages belong to the test and
// therefore outlive the sheet.
class OptionsPages : public testing::Test {
protected:
    void SetUp() override { ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv")); }
    // Runs a sheet of `pages` with `script`; the sheet's result.
    static int RunSheet(std::initializer_list<ui::PropertyPage*> pages,
                        const std::function<void(ui::Dialog&)>& script) {
        ui::PropertySheet sheet(L"Options");
        for (ui::PropertyPage* page : pages)
            sheet.AddPage(*page);
        // The script gets whatever dialog is shown, not the sheet alone, so one that opens a
        // second dialog has to tell the two apart.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) { script(shown); });
        return sheet.DoModal();
    }
    static bool Enabled(ui::Dialog& page, int id) { return page.Item(id)->IsEnabled(); }
};

TEST_F(OptionsPages, survey_page_allows_static_only_with_post_processing) {
    using Ids = std::vector<int>;
    const Ids all = {IDC_SURVEY_REAL_TIME, IDC_SURVEY_POST_PROCESSING, IDC_SURVEY_STATIC, IDC_SURVEY_STOP_AND_GO,
                     IDC_SURVEY_CONTINUOUS};
    // In these cases mode 0 is real-time and 1 post-processing; type 0 is static, 1 stop-and-go
    // and 2 continuous.
    const struct {
        const char* label;
        int mode, type;
        bool continuous, postProcessing;
        Ids disabled; // at initialisation
    } cases[] = {
        {"post-processed static", 1, 0, true, true, {IDC_SURVEY_REAL_TIME}},
        {"real-time stop-and-go", 0, 1, true, true, {IDC_SURVEY_STATIC}},
        {"post-processed continuous", 1, 2, true, true, {}},
        {"shapefile job of points",
         0,
         1,
         false,
         false,
         {IDC_SURVEY_STATIC, IDC_SURVEY_POST_PROCESSING, IDC_SURVEY_CONTINUOUS}},
        {"shapefile job of lines", 0, 2, true, false, {IDC_SURVEY_STATIC, IDC_SURVEY_POST_PROCESSING}},
    };
    for (const auto& c : cases) {
        CSurveyPage page;
        page.surveyMode = c.mode;
        page.surveyType = c.type;
        page.continuousAllowed = c.continuous;
        page.postProcessingAllowed = c.postProcessing;
        RunSheet({&page}, [&](ui::Dialog& sheet) {
            // Goes through all five buttons, so one that is disabled without being listed fails as
            // well.
            for (int id : all) {
                const bool expected = std::find(c.disabled.begin(), c.disabled.end(), id) == c.disabled.end();
                EXPECT_EQ(Enabled(page, id), expected) << c.label << " " << id;
            }
            sheet.PressButton(ui::IdOk);
        });
        // OK without a click must hand back what was set; the interlocks applied at opening may
        // not move the selection.
        EXPECT_EQ(page.surveyMode, c.mode) << c.label;
        EXPECT_EQ(page.surveyType, c.type) << c.label;
    }
    // Clicks: static shuts out real-time until another type is chosen; real-time shuts out static.
    CSurveyPage page;
    RunSheet({&page}, [&](ui::Dialog& sheet) {
        // The steps build on one another: after the click on real-time, static stays shut through
        // the click on continuous and comes back with post-processing.
        const struct {
            int click;
            bool realTime, staticType;
        } steps[] = {
            {IDC_SURVEY_STOP_AND_GO, true, true}, {IDC_SURVEY_REAL_TIME, true, false},
            {IDC_SURVEY_CONTINUOUS, true, false}, {IDC_SURVEY_POST_PROCESSING, true, true},
            {IDC_SURVEY_STATIC, false, true},
        };
        for (const auto& step : steps) {
            page.ItemAs<ui::RadioButton>(step.click)->Click();
            EXPECT_EQ(Enabled(page, IDC_SURVEY_REAL_TIME), step.realTime) << step.click;
            EXPECT_EQ(Enabled(page, IDC_SURVEY_STATIC), step.staticType) << step.click;
        }
        EXPECT_TRUE(TakePicture(sheet, "options_survey_page.png"));
        // The last step left post-processing and static chosen, so this click changes the type
        // alone and the page ends with mode 1 and type 1.
        page.ItemAs<ui::RadioButton>(IDC_SURVEY_STOP_AND_GO)->Click();
        sheet.PressButton(ui::IdOk);
    });
    EXPECT_EQ(page.surveyMode, 1);
    EXPECT_EQ(page.surveyType, 1);
}

TEST_F(OptionsPages, tolerances_show_the_sheets_unit_and_hand_back_metres) {
    const struct {
        const char* label;
        int unit;
        StakeoutValues start;
        std::wstring shown[3];
        std::wstring label_;
        double metres[3];
    } cases[] = {
        {"defaults in feet", 1, {}, {L"0.2", L"0.4", L"0.33"}, L"ft", {0.06096, 0.12192, 0.100584}},
        {"others in feet",
         1,
         {0.05, 0.05, 0.05, 0},
         {L"0.164", L"0.164", L"0.164"},
         L"ft",
         {0.0499872, 0.0499872, 0.0499872}},
        {"metres", 0, {0.0625, 0.12, 0.1, 0}, {L"0.063", L"0.12", L"0.1"}, L"m", {0.063, 0.12, 0.1}},
    };
    const int edits[] = {IDC_STAKEOUT_HORIZONTAL, IDC_STAKEOUT_VERTICAL, IDC_STAKEOUT_TOLERANCE};
    for (const auto& c : cases) {
        CStakeoutPrecisions page;
        page.values = c.start;
        // Holds the case by reference, which is fine because the page is gone before the loop
        // moves on.
        page.unitInForce = [&] { return c.unit; };
        RunSheet({&page}, [&](ui::Dialog& sheet) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(page.Item(edits[i])->GetText(), c.shown[i]) << c.label;
            EXPECT_EQ(page.Item(IDC_STAKEOUT_TOLERANCE_UNIT)->GetText(), c.label_) << c.label;
            if (c.unit == 1) {
                EXPECT_TRUE(TakePicture(sheet, "options_tolerances_page.png"));
            }
            sheet.PressButton(ui::IdOk);
        });
        // 0 marks the values as metres again, whichever unit they were shown in.
        EXPECT_EQ(page.values.shownUnit, 0) << c.label;
        EXPECT_NEAR(page.values.horizontal, c.metres[0], 1e-9) << c.label;
        EXPECT_NEAR(page.values.vertical, c.metres[1], 1e-9) << c.label;
        EXPECT_NEAR(page.values.tolerance, c.metres[2], 1e-9) << c.label;
    }
}

TEST_F(OptionsPages, a_bad_tolerance_keeps_the_page_and_converts_nothing) {
    ui::MessageBoxRecorder boxes;
    CStakeoutPrecisions page;
    page.distUnits = 1; // outside a sheet with a Units page: the setting
    CVoiceSettingsPage voice;
    RunSheet({&page, &voice}, [&](ui::Dialog& sheet) {
        // The bad text is in the second box while the first still holds a good number, so a page
        // that converted box by box would be caught below.
        page.Item(IDC_STAKEOUT_VERTICAL)->SetText(L"abc");
        sheet.PressButton(ui::IdOk);
        // The refused OK leaves the sheet open, so the script has to end it itself with Cancel.
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(boxes.LastText(), L"Please enter a number.");
        EXPECT_EQ(page.Item(IDC_STAKEOUT_HORIZONTAL_UNIT)->GetText(), L"ft");
        sheet.PressButton(ui::IdCancel);
    });
    // Unit 1 and 0.2 are the starting values in feet; a conversion would have left 0 and 0.06096.
    EXPECT_EQ(page.values.shownUnit, 1);
    EXPECT_DOUBLE_EQ(page.values.horizontal, 0.2);
}

TEST_F(OptionsPages, voice_page_shows_and_reads_its_switch) {
    for (const int start : {0, 1}) {
        CVoiceSettingsPage page;
        page.enabled = start;
        RunSheet({&page}, [&](ui::Dialog& sheet) {
            auto* box = page.ItemAs<ui::CheckBox>(IDC_VOICE_GUIDANCE);
            EXPECT_EQ(box->GetCheck(), start);
            box->Click();
            if (start == 1) {
                EXPECT_TRUE(TakePicture(sheet, "options_voice_page.png"));
            }
            sheet.PressButton(ui::IdOk);
        });
        // One click flips the switch, so the page must return the opposite of its start: 1 for 0
        // and 0 for 1.
        EXPECT_EQ(page.enabled, 1 - start);
    }
}

TEST_F(OptionsPages, a_tap_on_a_tolerance_opens_the_keyboard) {
    StoreLargeKeyboard(true);
    CStakeoutPrecisions page;
    std::vector<std::wstring> opened;
    RunSheet({&page}, [&](ui::Dialog& shown) {
        // The keyboard opens from inside the tap below, so the script is entered again here.
        // Returning early keeps the tap, which belongs to the sheet, from being repeated for the
        // keyboard.
        if (dynamic_cast<CKeyboardDlg*>(&shown) != nullptr) {
            opened.push_back(shown.Item(IDC_KEYBOARD_EDIT)->GetText());
            shown.Item(IDC_KEYBOARD_EDIT)->SetText(L"0.5");
            shown.PressButton(ui::IdOk);
            return;
        }
        ui::SimulateTap(*page.Item(IDC_STAKEOUT_TOLERANCE), {4, 4});
        shown.PressButton(ui::IdOk);
    });
    // The keyboard starts with the box's own text. 0.1 is the default in metres, where the feet
    // case above shows 0.33, so the 0.5 typed in comes back without conversion.
    EXPECT_EQ(opened, std::vector<std::wstring>{L"0.1"});
    EXPECT_DOUBLE_EQ(page.values.tolerance, 0.5);
}

TEST_F(OptionsPages, units_lists_in_their_order_and_the_tolerances_follow_the_units_choice) {
    for (const bool hideArea : {true, false}) {
        CUnitsPage units(hideArea);
        units.linearUnit = 0;
        units.angleFormat = 1;
        CStakeoutPrecisions tolerances;
        // Asks the units page for its current choice and not for `linearUnit`, so a choice made
        // before OK already counts.
        tolerances.unitInForce = [&] { return units.CurrentLinearUnit(); };
        RunSheet({&units, &tolerances}, [&](ui::Dialog& sheet) {
            auto* linear = units.ItemAs<ui::ComboBox>(IDC_UNITS_LINEAR);
            auto* area = units.ItemAs<ui::ComboBox>(IDC_UNITS_AREA);
            auto* angle = units.ItemAs<ui::ComboBox>(IDC_UNITS_ANGLE);
            EXPECT_EQ(linear->GetCount(), 3);
            EXPECT_EQ(linear->GetLBText(2), L"miles/US feet");
            EXPECT_EQ(angle->GetLBText(angle->GetCurSel()), L"00\u00B000'00.00000\"");
            EXPECT_EQ(area->IsVisible(), !hideArea);
            // When the area units are hidden the list is also left empty, so its entries can be
            // tested just in the other pass.
            EXPECT_EQ(area->GetCount(), hideArea ? 0 : 7);
            if (!hideArea) {
                EXPECT_EQ(area->GetLBText(6), L"square miles");
                EXPECT_TRUE(TakePicture(sheet, "options_units_page.png"));
            }
            // The change shows on the tolerances before OK.
            linear->PickByUser(1);
            angle->PickByUser(0);
            auto* options = dynamic_cast<ui::PropertySheet*>(&sheet);
            ASSERT_NE(options, nullptr);
            // Turning to the tolerances is what shows them in the unit just picked: the metres set
            // at the start are replaced by the feet default of 0.2.
            ASSERT_TRUE(options->SetActivePage(1));
            EXPECT_EQ(tolerances.Item(IDC_STAKEOUT_HORIZONTAL)->GetText(), L"0.2");
            sheet.PressButton(ui::IdOk);
        });
        EXPECT_EQ(units.linearUnit, 1);
        EXPECT_EQ(units.angleFormat, 0);
        // 0.2 ft x 0.3048 gives 0.06096 m, so OK converts with the unit chosen on the other page
        // and not with the metres in force at the start.
        EXPECT_NEAR(tolerances.values.horizontal, 0.06096, 1e-12);
    }
}

TEST_F(OptionsPages, view_page_disables_course_up_when_not_allowed_and_carries_the_hidden_values) {
    for (const bool allowed : {true, false}) {
        CViewPage page;
        page.courseUpAllowed = allowed;
        // The status control is hidden on this page, so the user cannot change this value and OK
        // has to return it as it was set.
        page.extendedGpsStatus = 0;
        page.showAltitude = 0;
        RunSheet({&page}, [&](ui::Dialog& sheet) {
            EXPECT_EQ(Enabled(page, IDC_VIEW_COURSE_UP), allowed);
            EXPECT_FALSE(page.Item(IDC_VIEW_GNSS_STATUS)->IsVisible());
            if (!allowed) {
                EXPECT_TRUE(TakePicture(sheet, "options_view_page.png"));
            } else {
                page.ItemAs<ui::RadioButton>(IDC_VIEW_COURSE_UP)->Click();
            }
            sheet.PressButton(ui::IdOk);
        });
        // Where course-up is allowed the script clicks it and gets 1; where it is disabled the
        // orientation stays at 0.
        EXPECT_EQ(page.mapOrientation, allowed ? 1 : 0);
        EXPECT_EQ(page.extendedGpsStatus, 0);
        EXPECT_EQ(page.showAltitude, 0);
    }
}

} // namespace
