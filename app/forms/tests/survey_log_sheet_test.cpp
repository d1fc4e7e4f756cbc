// The logging sheet offscreen: its pages by survey type, mode and job kind, the framework's checks
// of each field, fields of pages never shown, the rangefinder on the offset pages and the feature
// codes of the description. Pictures of the sheet per survey type are written to the build folder.
#include "app/forms/form_ids.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/logging_resources.h"
#include "app/forms/survey_log_sheet.h"
#include "app/map/menu_attribute.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// An environment's SetUp runs once, ahead of the first test, so every sheet built in these tests
// finds the resources set.
class ProgramResources : public ::testing::Environment {
    void SetUp() override { ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv")); }
};
// The initializer is what matters: it registers the environment during static initialization,
// before the tests are run. GoogleTest owns the object from then on, so it must not be deleted
// here.
const auto* const kResources = ::testing::AddGlobalTestEnvironment(new ProgramResources);

// A list of codes without a store behind it: the storage functions merely report success, so the
// list holds just what a test adds with AddItem.
class Codes : public MenuAttribute {
public:
    int Exists() override { return 1; }
    int Save() override { return 1; }
    int Load() override { return 1; }
    int DeleteStore() override { return 1; }
    std::wstring SetName(const std::wstring&, const std::wstring*) override { return L""; }
};

struct SheetRun {
    int result = 0;
    // Stays false when OK was refused, and also when `act` itself ended the sheet, since OK is not
    // pressed then.
    bool endedAfterOk = false;
    std::vector<std::wstring> messages;
};

// Runs `sheet` from `firstPage`; `act` works on the shown sheet, then OK is pressed (and Cancel
// when OK was refused).
SheetRun RunSheet(CSurveyLogSheet& sheet, const std::function<void()>& act) {
    SheetRun run;
    // Catches the text of each message box in the order shown, so the tests can compare the
    // complete list and notice an extra message.
    ui::ScopedMessageBoxHook answers([&](const ui::MessageBoxCall& call) {
        run.messages.push_back(call.text);
        return 0;
    });
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        if (act)
            act();
        // `act` may have closed the sheet already, and then there is no button left to press.
        if (sheet.IsEnded())
            return;
        sheet.PressButton(ui::IdOk);
        run.endedAfterOk = sheet.IsEnded();
        // Closing by Cancel gives a refused OK a result of its own: the tests read IdCancel as
        // "the framework turned the entry down".
        if (!sheet.IsEnded())
            sheet.PressButton(ui::IdCancel);
    });
    run.result = sheet.DoModal();
    return run;
}

TEST(SurveyLogSheet, pages_by_survey_type_mode_and_job_kind) {
    const struct {
        // Type 0 has two pages, and types 1 and 2 add Settings and Offset. Advanced appears for
        // type 2 in mode 0 only: the row {2, 0, 4} lists five tabs, the row {2, 1, 3} four.
        int type, mode, kind;
        std::vector<std::wstring> tabs;
    } cases[] = {
        {0, 0, 2, {L"Attributes", L"Antenna"}},
        {0, 1, 1, {L"Attributes", L"Antenna"}},
        {1, 0, 1, {L"Attributes", L"Antenna", L"Settings", L"Offset"}},
        {2, 0, 4, {L"Attributes", L"Antenna", L"Settings", L"Offset", L"Advanced"}},
        {2, 1, 3, {L"Attributes", L"Antenna", L"Settings", L"Offset"}},
        {1, 1, 5, {L"Attributes", L"Antenna", L"Settings", L"Offset"}},
    };
    for (const auto& c : cases) {
        // The constructor takes the mode before the type, the reverse of the table's column order.
        // Both are ints, so a swap would compile without complaint.
        CSurveyLogSheet sheet(c.mode, c.type, c.kind);
        std::vector<std::wstring> tabs;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs.push_back(sheet.GetPage(i)->TabText());
        EXPECT_EQ(tabs, c.tabs) << c.type << " " << c.mode << " " << c.kind;
        // The first page: the layer's attribute entry page for shapefile and AXF jobs only.
        ui::PropertyPage* first = c.kind == CSurveyLogSheet::kShapefileJob || c.kind == CSurveyLogSheet::kAxfJob
                                      ? static_cast<ui::PropertyPage*>(&sheet.attributePage)
                                      : &sheet.surveyAttributePage;
        EXPECT_EQ(sheet.GetPage(0), first);
        // A sheet of type 0 ends after its second page, so there is no page 3 to ask for.
        if (c.type != 0) {
            ui::PropertyPage* offset =
                c.type == 1 ? static_cast<ui::PropertyPage*>(&sheet.pointOffsetPage) : &sheet.lineOffsetPage;
            EXPECT_EQ(sheet.GetPage(3), offset);
        }
    }
}

TEST(SurveyLogSheet, fields_are_checked_by_the_framework) {
    const struct {
        // `page` is the index of the page the sheet opens on. It has to be the one that holds
        // `control`, since the text is set on the active page.
        int type, mode, page, control;
        // Null stands for a text of 256 characters, one more than the site id may have.
        const wchar_t* text;
        const wchar_t* message; // empty: accepted
    } cases[] = {
        {1, 0, 2, IDC_TIME_ON_POINT, L"0", L"Please enter an integer between 1 and 3600."},
        {1, 0, 2, IDC_TIME_ON_POINT, L"3601", L"Please enter an integer between 1 and 3600."},
        {1, 0, 2, IDC_TIME_ON_POINT, L"3600", L""},
        {1, 0, 2, IDC_TIME_ON_POINT, L"ten", L"Please enter an integer."},
        {1, 0, 3, IDC_OFFSET_BEARING, L"360", L""},
        {1, 0, 3, IDC_OFFSET_BEARING, L"360.5", L"Please enter a number between 0 and 360."},
        {1, 0, 3, IDC_OFFSET_BEARING, L"north", L"Please enter a number."},
        {1, 0, 3, IDC_OFFSET_DISTANCE, L"10000", L""},
        {1, 0, 3, IDC_OFFSET_DISTANCE, L"10000.5", L"Please enter a number between 0 and 10000."},
        {2, 1, 3, IDC_OFFSET_DISTANCE, L"1000", L""},
        {2, 1, 3, IDC_OFFSET_DISTANCE, L"-0.5", L"Please enter a number between 0 and 1000."},
        {2, 0, 2, IDC_LOG_TIME_INTERVAL, L"61", L"Please enter an integer between 1 and 60."},
        {2, 0, 2, IDC_LOG_DIST_INTERVAL, L"0", L"Please enter an integer between 1 and 100."},
        {2, 0, 2, IDC_LOG_DIST_INTERVAL, L"100", L""},
        {0, 0, 0, IDC_SITE_ID, nullptr, L"Please enter no more than 255 characters."},
    };
    for (const auto& c : cases) {
        CSurveyLogSheet sheet(c.mode, c.type, 1, L"", nullptr, c.page);
        // Gives the page a starting value inside its limits of 1 to 3600, apart from the text
        // under test.
        sheet.timeOnPointPage.timeOnPoint = 5;
        const std::wstring text = c.text != nullptr ? std::wstring(c.text) : std::wstring(256, L'x');
        const SheetRun run = RunSheet(sheet, [&] {
            // The site id edit stops typing at 255 characters: the text is put past it.
            if (c.text == nullptr)
                sheet.surveyAttributePage.siteId = text;
            // Copies the page's members to its controls. It has to come before SetText, because it
            // would otherwise overwrite the text under test with the member's value.
            sheet.GetActivePage()->UpdateData(false);
            if (c.text != nullptr)
                sheet.GetActivePage()->Item(c.control)->SetText(text);
        });
        const std::wstring message = c.message;
        // The overlong text can end in two valid ways: the framework complains, and the checks
        // below apply, or the edit has cut the text to 255 characters and the page passes without
        // a message.
        if (c.text == nullptr && run.messages.empty()) {
            // The limit held the typing at 255: the page passes with 255 characters.
            EXPECT_EQ(sheet.surveyAttributePage.siteId.size(), 255u);
            continue;
        }
        // Limits are inclusive: a bearing of "360" passes without a message and ends with OK,
        // while "360.5" gives exactly one message and ends with Cancel. A text that is no number
        // gets a message of its own, without the range.
        EXPECT_EQ(run.messages, message.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{message})
            << text;
        EXPECT_EQ(run.result, message.empty() ? ui::IdOk : ui::IdCancel) << text;
    }
}

TEST(SurveyLogSheet, pages_never_shown_return_what_they_were_given) {
    // Opens on its first page and stays there, so only the controls of that page are exchanged
    // with its members when OK is pressed.
    CSurveyLogSheet sheet(0, 2, 1);
    sheet.surveyAttributePage.siteId = L"0007";
    sheet.surveyAttributePage.description = L"fence";
    sheet.loggingIntervalPage.logMode = 1;
    sheet.loggingIntervalPage.timeInterval = 99; // out of range, but never exchanged
    sheet.lineOffsetPage.direction = 1;
    sheet.lineOffsetPage.distance = 2.5;
    sheet.advancedPage.storeFixedOnly = 1;
    // A sheet of type 2 does not contain the point offset page. The object still exists as a
    // member, and its course callback must not be asked, so the bearing stays 0.
    sheet.pointOffsetPage.course = [](double& course) {
        course = 44.5;
        return true;
    };
    const SheetRun run = RunSheet(sheet, [&] { sheet.surveyAttributePage.Item(IDC_SITE_ID)->SetText(L"0008"); });
    EXPECT_EQ(run.result, ui::IdOk);
    EXPECT_EQ(sheet.surveyAttributePage.siteId, L"0008");
    EXPECT_EQ(sheet.surveyAttributePage.description, L"fence");
    // 99 lies outside the limits of 1 to 60, yet OK went through: a page that was not shown is
    // neither checked nor changed.
    EXPECT_EQ(sheet.loggingIntervalPage.timeInterval, 99);
    EXPECT_EQ(sheet.lineOffsetPage.direction, 1);
    EXPECT_EQ(sheet.lineOffsetPage.distance, 2.5);
    EXPECT_EQ(sheet.advancedPage.storeFixedOnly, 1);
    EXPECT_EQ(sheet.pointOffsetPage.bearing, 0.0) << "the course is taken when the page is shown";

    // Type 1 opened at index 3 shows the point offset page at once, so this time the course is
    // taken.
    CSurveyLogSheet shown(0, 1, 1, L"", nullptr, 3);
    shown.pointOffsetPage.course = sheet.pointOffsetPage.course;
    RunSheet(shown, {});
    // The course of 44.5 arrives as 45, a whole degree.
    EXPECT_EQ(shown.pointOffsetPage.bearing, 45.0);
}

// Fills a reading the way the offset pages take it: pair 0 is the distance with its unit, pair 1
// the azimuth with its unit.
TruPulseData Shot(int mode, double metres, int distanceUnit, double azimuth, int azimuthUnit) {
    TruPulseData shot;
    shot.mode = mode;
    shot.pairs[0] = {metres, distanceUnit};
    shot.pairs[1] = {azimuth, azimuthUnit};
    return shot;
}

TEST(SurveyLogSheet, rangefinder_reading_on_the_offset_pages) {
    constexpr int kHv = 1, kMl = 2, kMetres = 3, kDegrees = 6, kUnknown = 0;
    const struct {
        int type;                       // 1 the point page, 2 the line page
        std::deque<TruPulseData> shots; // empty: no new shot
        // The unit the page shows the distance in, given a reading in metres. With 1, 10 m becomes
        // 10 / 0.3048 = 32.8083989501312. With 2, the factor is 3937 / 1200 and the result
        // 32.80833, so the two differ from the fourth decimal on. With 0 the metres stay as they
        // are.
        int distUnits;
        const wchar_t *distance, *bearing;
        bool message;
    } cases[] = {
        {1, {Shot(kHv, 10, kMetres, 123.5, kDegrees)}, 1, L"32.8083989501312", L"123.5", false},
        {1, {Shot(kHv, 10, kMetres, 123.5, kDegrees)}, 2, L"32.8083333333332", L"123.5", false},
        {1, {Shot(kHv, 12.25, kMetres, 40, kUnknown)}, 0, L"12.25", L"7", false}, // no azimuth in degrees
        {1, {}, 0, L"3.5", L"7", true},
        {1, {Shot(kMl, 10, kMetres, 0, kDegrees)}, 0, L"3.5", L"7", true},
        {1, {Shot(kHv, 10, kUnknown, 5, kDegrees)}, 0, L"3.5", L"7", true},
        {2, {Shot(kHv, 10, kMetres, 5, kDegrees)}, 0, L"10", nullptr, false},
        {2, {}, 0, L"3.5", nullptr, true},
    };
    for (const auto& c : cases) {
        CSurveyLogSheet sheet(0, c.type, 1, L"", nullptr, 3);
        OffsetPage& page = c.type == 1 ? static_cast<OffsetPage&>(sheet.pointOffsetPage) : sheet.lineOffsetPage;
        // A copy, because the callback takes shots off the front and the table is constant. It has
        // to outlive the sheet's run, as the callback holds a reference to it.
        std::deque<TruPulseData> shots = c.shots;
        // Returning false means that there is no new shot, which the page answers with its
        // message.
        page.rangeFinder = [&shots](TruPulseData& shot) {
            if (shots.empty())
                return false;
            shot = shots.front();
            shots.pop_front();
            return true;
        };
        page.distanceUnit = c.distUnits;
        // 3.5 and the bearing 7 below are the values before the reading. Where a row expects them
        // again, the reading has left the field alone, as it does for a shot of mode kMl or one
        // whose distance has no known unit. An unknown azimuth unit keeps just the bearing: the
        // row with 12.25 takes the distance and shows no message.
        page.distance = 3.5;
        sheet.pointOffsetPage.bearing = 7;
        std::wstring distance, bearing;
        const SheetRun run = RunSheet(sheet, [&] {
            // Setting the rangeFinder callback is what makes the button visible. The loop at the
            // end of this test leaves it unset and finds the button hidden.
            EXPECT_TRUE(page.Item(IDC_READ_RANGE_FINDER)->IsVisible());
            // The side is chosen before the reading, so the check below can tell that taking a
            // distance does not reset it.
            if (c.type == 2)
                sheet.lineOffsetPage.directionBox.SetCurSel(1);
            page.PressButton(IDC_READ_RANGE_FINDER);
            // The texts are read while the sheet is still open, before RunSheet presses OK.
            distance = page.Item(IDC_OFFSET_DISTANCE)->GetText();
            if (c.type == 1)
                bearing = page.Item(IDC_OFFSET_BEARING)->GetText();
        });
        EXPECT_EQ(distance, c.distance);
        if (c.bearing != nullptr) {
            EXPECT_EQ(bearing, c.bearing);
        }
        EXPECT_EQ(run.messages,
                  c.message ? std::vector<std::wstring>{L"No rangefinder measurement."} : std::vector<std::wstring>{});
        if (c.type == 2 && !c.message) {
            EXPECT_EQ(sheet.lineOffsetPage.direction, 1) << "the side chosen in the list";
        }
    }
    // Without a rangefinder neither page has the button; the vertical offset stays hidden.
    for (int type : {1, 2}) {
        CSurveyLogSheet sheet(0, type, 1, L"", nullptr, 3);
        RunSheet(sheet, [&] {
            ui::Dialog& page = *sheet.GetActivePage();
            EXPECT_FALSE(page.Item(IDC_READ_RANGE_FINDER)->IsVisible());
            EXPECT_FALSE(page.Item(IDC_OFFSET_VERTICAL)->IsVisible());
        });
    }
}

TEST(SurveyLogSheet, description_list_holds_the_feature_codes_in_order) {
    Codes codes;
    // "Apple" is added last and is expected last, so a box that sorted its entries would fail.
    for (const wchar_t* code : {L"tree", L"fence", L"Apple"})
        codes.AddItem(code);
    // The second round has no list at all. The box is then empty, but a description can still be
    // typed into it.
    for (MenuAttribute* list : {static_cast<MenuAttribute*>(&codes), static_cast<MenuAttribute*>(nullptr)}) {
        CSurveyLogSheet sheet(0, 0, 1);
        sheet.surveyAttributePage.featureCodes = list;
        std::vector<std::wstring> items;
        const SheetRun run = RunSheet(sheet, [&] {
            ui::ComboBox& box = sheet.surveyAttributePage.descriptionBox;
            for (int i = 0; i < box.GetCount(); ++i)
                items.push_back(box.GetLBText(i));
            // The text matches none of the codes: the box suggests entries and does not restrict
            // the description to them.
            box.SetText(L"typed freely");
        });
        const std::vector<std::wstring> expected =
            list != nullptr ? std::vector<std::wstring>{L"tree", L"fence", L"Apple"} : std::vector<std::wstring>{};
        EXPECT_EQ(items, expected);
        EXPECT_EQ(sheet.surveyAttributePage.description, L"typed freely");
    }
}

TEST(SurveyLogSheet, a_tap_on_a_text_field_opens_the_large_keyboard_once) {
    // Clears what earlier keyboard use may have left in the class, so the count below starts from
    // a known state.
    CKeyboardDlg::ResetState();
    StoreLargeKeyboard(true);
    const struct {
        int type, page, control;
        bool keyboard;
    } cases[] = {
        {0, 0, IDC_SITE_ID, true},         {1, 2, IDC_TIME_ON_POINT, true},   {1, 3, IDC_OFFSET_BEARING, true},
        {1, 3, IDC_OFFSET_DISTANCE, true}, {2, 3, IDC_OFFSET_DISTANCE, true}, {2, 2, IDC_LOG_TIME_INTERVAL, false},
    };
    for (const auto& c : cases) {
        CSurveyLogSheet sheet(1, c.type, 1, L"", nullptr, c.page);
        int keyboards = 0;
        std::wstring typed;
        // Taps the middle of the control, worked out anew for each tap from its current rectangle.
        // For a control from 10 to 110 across, x is (10 + 110) / 2 = 60.
        const auto tap = [&] {
            ui::Dialog& page = *sheet.GetActivePage();
            const ui::Rect r = page.Item(c.control)->GetWindowRect();
            ui::SimulateTap(page, ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        };
        // One hook serves both forms. It is first called for the sheet, whose tap opens the
        // keyboard as a second modal form, and the hook is then called again from inside that tap.
        // The cast tells the two apart.
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            if (auto* keyboard = dynamic_cast<CKeyboardDlg*>(&shown)) {
                ++keyboards;
                tap(); // the guard keeps a second keyboard from opening
                keyboard->Item(IDC_KEYBOARD_EDIT)->SetText(L"42");
                keyboard->PressButton(ui::IdOk);
                // Without this return the keyboard's call would go on to the sheet's part below,
                // tapping again and cancelling the sheet under the open keyboard.
                return;
            }
            tap();
            // The tap comes back only when the keyboard has been closed, so the field already
            // holds what was entered there.
            typed = sheet.GetActivePage()->Item(c.control)->GetText();
            sheet.PressButton(ui::IdCancel);
        });
        sheet.DoModal();
        EXPECT_EQ(keyboards, c.keyboard ? 1 : 0) << c.control;
        // The interval field opens no keyboard, so there is no entered text to compare in that
        // row.
        if (c.keyboard) {
            EXPECT_EQ(typed, L"42") << c.control;
        }
    }
    // The setting is stored outside this test, so it is switched off again for the tests that
    // follow.
    StoreLargeKeyboard(false);
}

TEST(SurveyLogSheet, pictures_per_survey_type) {
    const struct {
        int type, page;
        const char* name;
    } pictures[] = {{0, 0, "log_sheet_static.png"},
                    {1, 3, "log_sheet_stop_and_go_offset.png"},
                    {2, 2, "log_sheet_continuous_interval.png"}};
    for (const auto& p : pictures) {
        CSurveyLogSheet sheet(0, p.type, 1, L"", nullptr, p.page);
        sheet.surveyAttributePage.siteId = L"0001";
        // The callback is there to make the button show in the picture. No reading is taken, so
        // its answer does not matter.
        sheet.pointOffsetPage.rangeFinder = [](TruPulseData&) { return false; };
        sheet.loggingIntervalPage.timeInterval = 5;
        sheet.loggingIntervalPage.distanceInterval = 10;
        RunSheet(sheet, [&] {
            // Lets the window work off its pending events before the picture is taken, so that the
            // controls are drawn.
            ui::ProcessEvents(50);
            EXPECT_TRUE(sheet.GrabToPng(std::string(VELTRA_BINARY_ROOT "/") + p.name));
        });
    }
}

} // namespace
