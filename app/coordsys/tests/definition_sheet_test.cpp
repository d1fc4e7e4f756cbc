/*
 * Opens the definition sheet from the coordinate system dialog and checks its projection and datum
 * pages, what OK stores and what Cancel leaves. Control passes through nested modal runs:
 * RunDialog shows the dialog and runs a script in its hook, and that script calls RunSheet, which
 * presses New... or Properties... under a second hook that receives the sheet. The script must end
 * the sheet itself, while RunDialog presses OK on a dialog left open. Page 0 is the projection and
 * page 1 the datum; leaving the datum page sets off the checks on typed values. The last test uses
 * the job page without the dialog.
 */
#include "app/coordsys/definition_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/coordsys/coord_system_page.h"
#include "app/forms/form_ids.h"
#include "app/forms/keyboard_setting.h"
#include "app/coordsys/coordinate_system_dlg.h"
#include "app/coordsys/coordsys_resources.h"
#include "app/coordsys/projection_templates.h"
#include "app/coordsys/system_list_file.h"
#include "app/coordsys/system_names.h"
#include "coordinates/objects/tulm.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "platform/files/device_folders.h"
#include "platform/files/tests/temp_root.h"
#include "platform/ui/combo_box.h"
#include "platform/shell/input_panel.h"
#include "platform/ui/edit.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

namespace {

using coordsys::BuildProjectionTemplate;
using coordsys::ReplaceAll;

// For a read-only system this box is hidden and control 1040 shows the projection class as text
// instead.
constexpr int kProjectionCombo = 1039;
// Named a label, but tests write to it: the text put here becomes the last part of the system's
// name.
constexpr int kZoneLabel = 1041;
// Seven parameter fields run from 1047 to 1053, their labels from 1054 to 1060 and their units
// from 1312 to 1318, so the same offset from each base gives one row.
constexpr int kFirstRow = 1047;
constexpr int kFirstRowLabel = 1054;
constexpr int kFirstUnit = 1312;
// Classes with eleven parameters do not fit the seven rows and use this second set of labels, 1072
// to 1082.
constexpr int kFirstCompactLabel = 1072;
// The box serves a system being defined; for a predefined one it is hidden and the name stands in
// the control below.
constexpr int kDatumCombo = 1008;
constexpr int kDatumName = 1009;

// The shipped transverse Mercator template in the unit given (FE 500000 m).
std::wstring TmIn(const wchar_t* unit, const wchar_t* metres) {
    // The key reaches on into the East axis so that the unit replaced is the one of the plane
    // coordinates. The false easting stays 500000, because the parameter is kept in metres
    // whatever the unit.
    std::wstring wkt = BuildProjectionTemplate(L"Transverse_Mercator");
    return ReplaceAll(wkt, L"UNIT[\"Meters\",1],AXIS[\"East\"",
                      std::wstring(L"UNIT[\"") + unit + L"\"," + metres + L"],AXIS[\"East\"");
}

class DefinitionSheetTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        std::filesystem::create_directories(Host("Program Files/Veltra Field"));
        // The Lambert entry appears as FRANCE/ED50/EuroLambert and the Stereographic one as
        // UPS/WGS 84/UPS North, names the tests below rely on. No user list is written here: a
        // test that needs one makes its own, and another checks that none has appeared.
        ASSERT_TRUE(coordsys::WriteListFile(files::PredefinedSystemsFile(),
                                            {BuildProjectionTemplate(L"Transverse_Mercator_34"),
                                             BuildProjectionTemplate(L"Lambert_Conformal_Conic_1SP"),
                                             BuildProjectionTemplate(L"Stereographic")}));
    }
    // Runs `dialog`'s New... (or Properties...) and hands the sheet to `script`, which ends it.
    static void RunSheet(CCoordinateSystemDlg& dialog, int button, const std::function<void(CSheetSystemData&)>& script) {
        // Stays false when the button opens nothing; without the check at the end such a run would
        // skip the script's expectations and still pass.
        bool shown = false;
        // Takes over from RunDialog's hook until this function returns. PressButton comes back
        // after the sheet has ended, so the script may safely refer to the caller's locals.
        ui::ScopedModalHook inner([&](ui::Dialog& sheet) {
            shown = true;
            auto* definition = dynamic_cast<CSheetSystemData*>(&sheet);
            ASSERT_NE(definition, nullptr);
            script(*definition);
        });
        dialog.PressButton(button);
        EXPECT_TRUE(shown);
    }
    static void RunDialog(JobCoordSystem& record, int distUnits, const std::function<void(CCoordinateSystemDlg&)>& script,
                          bool readOnly = false) {
        CCoordinateSystemDlg dialog(record, distUnits, nullptr, readOnly);
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            auto& form = static_cast<CCoordinateSystemDlg&>(shown);
            script(form);
            if (!form.IsEnded())
                form.PressButton(ui::IdOk);
        });
        dialog.DoModal();
    }
    static void PickClass(CSheetSystemData& sheet, const wchar_t* className) {
        auto* combo = sheet.projectionPage.ItemAs<ui::ComboBox>(kProjectionCombo);
        ASSERT_NE(combo, nullptr);
        // Picks by index because the page shows names such as Lambert Conformal Conic 1SP while
        // the tests use class names with underscores. The index has to agree with the order of the
        // box.
        combo->PickByUser(coordsys::ProjectionClassIndex(className));
    }
    static std::vector<std::wstring> VisibleRowLabels(CPage1Grid& page, int firstLabel, int count) {
        std::vector<std::wstring> labels;
        // Hidden rows are skipped without leaving a gap, so the result tells which labels are
        // shown and in what order, not in which row they stand.
        for (int i = 0; i < count; ++i)
            if (page.Item(firstLabel + i)->IsVisible())
                labels.push_back(page.Item(firstLabel + i)->GetText());
        return labels;
    }
    static std::string Grabs() {
        const std::string folder = std::string(VELTRA_BINARY_ROOT) + "/app/coordsys/tests/grabs";
        std::filesystem::create_directories(folder);
        return folder;
    }
};

TEST_F(DefinitionSheetTest, new_classes_lay_out_their_parameters) {
    const struct {
        const wchar_t* className;
        std::vector<std::wstring> labels;
        bool compact;
    } rows[] = {
        {L"Krovak",
         {L"latitude of center", L"longitude of center", L"azimuth", L"scale factor", L"false easting",
          L"false northing", L"pseudo std parallel1"},
         false},
        {L"Oblique_Mercator_HD72", {L"false easting", L"false northing"}, false},
        {L"Lambert_Conformal_Conic_27", {L"L1", L"L2", L"L3", L"L4", L"L5", L"L6", L"L7", L"L8", L"L9", L"L10", L"L11"},
         true},
        {L"Oblique_Mercator_27", {L"A", L"B", L"C", L"D", L"F", L"G", L"H", L"I", L"e", L"eps", L"lambda0"}, true},
        {L"Latitude/Longitude", {}, false},
    };
    for (const auto& row : rows) {
        JobCoordSystem record;
        RunDialog(record, 0, [&](CCoordinateSystemDlg& dialog) {
            RunSheet(dialog, IDC_CS_NEW, [&](CSheetSystemData& sheet) {
                CPage1Grid& page = sheet.projectionPage;
                // Transverse Mercator goes first to leave its rows on the page; the second pick
                // must then clear what the new class does not use.
                PickClass(sheet, L"Transverse_Mercator");
                PickClass(sheet, row.className);
                EXPECT_EQ(VisibleRowLabels(page, row.compact ? kFirstCompactLabel : kFirstRowLabel, row.compact ? 11 : 7),
                          row.labels);
                // Latitude/Longitude has no parameters, and then the zone field is hidden as well.
                EXPECT_EQ(page.Item(kZoneLabel)->IsVisible(), !row.labels.empty());
                // This binds for Latitude/Longitude alone: with labels in the row the condition is
                // false, whatever the units show.
                for (int i = 0; i < 7; ++i)
                    EXPECT_FALSE(page.Item(kFirstUnit + i)->IsVisible() && row.labels.empty());
                if (std::wstring(row.className) == L"Krovak") {
                    EXPECT_EQ(page.Item(kZoneLabel)->GetText(), L"USER Zone");
                    // Row 3 is the scale factor, whose neutral value is 1; the other six
                    // parameters start at 0.
                    for (int i = 0; i < 7; ++i)
                        EXPECT_EQ(page.Item(kFirstRow + i)->GetText(), i == 3 ? L"1" : L"0") << i;
                    EXPECT_TRUE(page.GrabToPng(Grabs() + "/projection_page.png"));
                }
                sheet.PressButton(ui::IdCancel);
            });
        });
    }
}

TEST_F(DefinitionSheetTest, false_easting_shows_in_the_system_unit) {
    const struct {
        const wchar_t* unit;
        const wchar_t* metresText;
        double metres;
        const wchar_t* label;
    } rows[] = {{L"US feet", L"0.30480060960122", 0.30480060960122, L"US ft"},
                {L"Feet", L"0.3048", 0.3048, L"ft"},
                {L"Meters", L"1", 1.0, L"m"}};
    for (const auto& row : rows) {
        JobCoordSystem record;
        // In the USER group the system counts as the user's own, so its fields can be edited and
        // OK stores them.
        ASSERT_TRUE(record.SetWkt(ReplaceAll(TmIn(row.unit, row.metresText), L"AUSTRALIA/AGD66-ACT/AMG zone 48",
                                             L"USER/ADG66-ACT/Zone"),
                                  false));
        double shown = 0;
        RunDialog(record, -1, [&](CCoordinateSystemDlg& dialog) {
            RunSheet(dialog, IDC_CS_PROPERTIES, [&](CSheetSystemData& sheet) {
                CPage1Grid& page = sheet.projectionPage;
                shown = std::stod(page.Item(kFirstRow + 3)->GetText());
                // In US feet 500000 / 0.30480060960122 shows as about 1640416.667, in feet as
                // about 1640419.948.
                EXPECT_NEAR(shown, 500000.0 / row.metres, 1e-6);
                // Units only beside false easting and northing.
                for (int i = 0; i < 5; ++i) {
                    EXPECT_EQ(page.Item(kFirstUnit + i)->IsVisible(), i >= 3) << i;
                    if (i >= 3) {
                        EXPECT_EQ(page.Item(kFirstUnit + i)->GetText(), row.label);
                    }
                }
                EXPECT_FALSE(page.ItemAs<ui::Edit>(kFirstRow)->IsReadOnly()); // a user system
                sheet.PressButton(ui::IdOk);
            });
        });
        // OK stores the shown value times the factor.
        const auto* projected = dynamic_cast<const CS_ProjectedCoordinateSystem*>(record.Transformation()->GetHorizontalSystem());
        ASSERT_NE(projected, nullptr);
        // The expected value is made from the text read off the page, not from 500000, so rounding
        // in the field does not upset the comparison.
        EXPECT_DOUBLE_EQ(projected->GetProjection()->GetParameter(3)->Value, shown * row.metres);
    }
}

TEST_F(DefinitionSheetTest, predefined_system_is_read_only_and_ok_changes_nothing) {
    JobCoordSystem record;
    RunDialog(record, -1, [&](CCoordinateSystemDlg& dialog) {
        dialog.ItemAs<ui::ComboBox>(IDC_CS_GROUP)->PickByUser(dialog.ItemAs<ui::ComboBox>(IDC_CS_GROUP)->FindStringExact(-1, L"FRANCE"));
        // Entry 0 is the geographic system derived for the datum; entry 1 is the Lambert system
        // itself.
        dialog.ItemAs<ui::ComboBox>(IDC_CS_PROJECTION)->PickByUser(1);
        RunSheet(dialog, IDC_CS_PROPERTIES, [&](CSheetSystemData& sheet) {
            EXPECT_EQ(sheet.Caption(), L"Properties");
            EXPECT_TRUE(sheet.projectionPage.ItemAs<ui::Edit>(kFirstRow)->IsReadOnly());
            EXPECT_FALSE(sheet.projectionPage.Item(kProjectionCombo)->IsVisible());
            EXPECT_EQ(sheet.projectionPage.Item(1040)->GetText(), L"Lambert Conformal Conic 1SP");
            ASSERT_TRUE(sheet.SetActivePage(1));
            CPage2Datum& datum = sheet.datumPage;
            EXPECT_FALSE(datum.Item(kDatumCombo)->IsVisible());
            EXPECT_EQ(datum.Item(kDatumName)->GetText(), L"ED50");
            EXPECT_TRUE(datum.ItemAs<ui::Edit>(1016)->IsReadOnly());
            EXPECT_EQ(datum.Item(1021)->GetText(), L"Ellipsoid - International 1924");
            EXPECT_TRUE(sheet.GrabToPng(Grabs() + "/datum_page.png"));
            sheet.PressButton(ui::IdOk);
            // The page can still be read after the press, since the sheet's DoModal has not
            // returned while this hook runs. False shows that OK took nothing from the page.
            EXPECT_FALSE(datum.accepted);
        });
    });
    EXPECT_STREQ(record.SystemObject()->GetName(), L"FRANCE/ED50/EuroLambert");
}

// With the large keyboard on, a tap on a field of a user system's page opens the keyboard with
// its text; the field takes the text on OK. The datum box's edit does too, its button does not,
// and a read-only field is its own. Focus on a lower field scrolls the page when the panel rises.
TEST_F(DefinitionSheetTest, the_large_keyboard_serves_the_page_fields) {
    StoreLargeKeyboard(true);
    auto centre = [](ui::Window& control) {
        const ui::Rect r = control.GetClientRect();
        return ui::Point{r.Width() / 2, r.Height() / 2};
    };
    // The first round works on a new system, the second on the predefined FRANCE one, where the
    // same tap must open nothing.
    for (const bool readOnly : {false, true}) {
        JobCoordSystem record;
        RunDialog(record, -1, [&](CCoordinateSystemDlg& dialog) {
            if (readOnly) {
                auto* group = dialog.ItemAs<ui::ComboBox>(IDC_CS_GROUP);
                group->PickByUser(group->FindStringExact(-1, L"FRANCE"));
            }
            RunSheet(dialog, readOnly ? IDC_CS_PROPERTIES : IDC_CS_NEW, [&](CSheetSystemData& sheet) {
                ASSERT_TRUE(sheet.SetActivePage(1));
                CPage2Datum& datum = sheet.datumPage;
                std::vector<std::wstring> shown;
                // Plays the user at the keyboard: notes the text it opened with, enters 1.5 and
                // confirms. It is set while the sheet is already up, so it receives the dialogs
                // opened from here on.
                ui::ScopedModalHook keyboard([&](ui::Dialog& d) {
                    shown.push_back(d.Item(IDC_KEYBOARD_EDIT)->GetText());
                    d.Item(IDC_KEYBOARD_EDIT)->SetText(L"1.5");
                    d.PressButton(ui::IdOk);
                });
                auto* rx = datum.ItemAs<ui::Edit>(1016);
                ui::SimulateTap(*rx, centre(*rx));
                if (readOnly) {
                    EXPECT_TRUE(shown.empty());
                    EXPECT_EQ(rx->GetText(), L"-0");
                    sheet.PressButton(ui::IdCancel);
                    return;
                }
                EXPECT_EQ(shown, (std::vector<std::wstring>{L"0"}));
                EXPECT_EQ(rx->GetText(), L"1.5");
                EXPECT_TRUE(rx->GetModify());
                auto* combo = datum.ItemAs<ui::ComboBox>(kDatumCombo);
                const ui::Rect box = combo->GetClientRect();
                // Two pixels from the right edge hit the button, so the count stays at 1; four
                // from the left edge hit the edit part and open the keyboard.
                ui::SimulateTap(*combo, {box.Width() - 2, box.Height() / 2}); // the button
                EXPECT_EQ(shown.size(), 1u);
                ui::SimulateTap(*combo, {4, box.Height() / 2});
                EXPECT_EQ(shown, (std::vector<std::wstring>{L"0", L"NEW"}));
                EXPECT_EQ(combo->GetText(), L"1.5");
                // DY lies under the panel: the page scrolls when it rises, and not for DX.
                StoreLargeKeyboard(false);
                sheet.SetForeground();
                // Field 1015 goes first, so the check on 1013 also needs the page to be back at
                // scroll position 0 by then.
                for (const int field : {1015, 1013}) {
                    datum.Item(field)->SetFocus();
                    ui::ProcessEvents();
                    shell::InputPanel::Show(true);
                    EXPECT_EQ(datum.ScrollPosition() > 0, field == 1015) << field;
                    shell::InputPanel::Show(false);
                }
                // The read-only round needs the setting on again; with it off, an empty list of
                // shown texts would prove nothing.
                StoreLargeKeyboard(true);
                sheet.PressButton(ui::IdCancel);
            });
        });
    }
    // The panel is reached through static calls and does not belong to the sheet, so it is put
    // down for the tests that follow.
    shell::InputPanel::Show(false);
}

TEST_F(DefinitionSheetTest, datum_names_in_use_are_refused) {
    // MINE is just a name over the WGS 84 datum, while TWICE is the datum of two systems. The list
    // is written before the dialog opens so that its datums are known when the sheet checks a
    // name.
    ASSERT_TRUE(coordsys::WriteListFile(
        files::UserSystemsFile(),
        {ReplaceAll(BuildProjectionTemplate(L"Stereographic"), L"UPS/WGS 84/UPS North", L"USER/MINE/A"),
         ReplaceAll(ReplaceAll(BuildProjectionTemplate(L"Stereographic"), L"UPS/WGS 84/UPS North", L"USER/TWICE/A"),
                    L"DATUM[\"WGS 84\"", L"DATUM[\"TWICE\""),
         ReplaceAll(ReplaceAll(BuildProjectionTemplate(L"Stereographic"), L"UPS/WGS 84/UPS North", L"USER/TWICE/B"),
                    L"DATUM[\"WGS 84\"", L"DATUM[\"TWICE\"")}));
    const struct {
        bool isNew;
        const wchar_t* typed;
        bool refused;
    } rows[] = {
        {true, L"NEW", true},
        {true, L"ED50-Dk", true}, // a delivered datum
        {true, L"FRESH", false},
        {true, L"TWICE", true},   // a user datum while defining a new system
    };
    for (const auto& row : rows) {
        JobCoordSystem record;
        // Records the message boxes, so refusals can be counted and their text compared after the
        // run.
        ui::MessageBoxRecorder boxes;
        RunDialog(record, -1, [&](CCoordinateSystemDlg& dialog) {
            RunSheet(dialog, IDC_CS_NEW, [&](CSheetSystemData& sheet) {
                ASSERT_TRUE(sheet.SetActivePage(1));
                CPage2Datum& datum = sheet.datumPage;
                auto* combo = datum.ItemAs<ui::ComboBox>(kDatumCombo);
                EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), L"NEW");
                EXPECT_EQ(datum.Item(1011)->GetText(), L"6378137");
                EXPECT_EQ(datum.Item(1012)->GetText(), L"298.257223563");
                // Whole names: ED50 beside ED50-Dk.
                EXPECT_GE(combo->FindStringExact(-1, L"ED50"), 0);
                EXPECT_GE(combo->FindStringExact(-1, L"ED50-Dk"), 0);
                // The name is typed, not picked, because a datum picked from the list is not
                // checked for use on leaving the page.
                combo->TypeByUser(row.typed);
                // SetActivePage returns false when the page refuses to be left. The suggested NEW
                // is refused too, so the user has to give a name.
                EXPECT_EQ(sheet.SetActivePage(0), !row.refused) << std::wstring(row.typed).size();
                sheet.PressButton(ui::IdCancel);
            });
        });
        // One box for the whole run: the Cancel that follows a refusal must not check the name
        // again.
        EXPECT_EQ(boxes.Calls().size(), row.refused ? 1u : 0u);
        if (row.refused && !boxes.Calls().empty()) {
            EXPECT_EQ(boxes.Calls()[0].text, ui::LoadString(IDS_DATUM_IN_USE));
            EXPECT_EQ(boxes.Calls()[0].caption, L"Warning");
        }
    }
}

TEST_F(DefinitionSheetTest, out_of_range_axis_gets_the_framework_message) {
    JobCoordSystem record;
    ui::MessageBoxRecorder boxes;
    RunDialog(record, -1, [&](CCoordinateSystemDlg& dialog) {
        RunSheet(dialog, IDC_CS_NEW, [&](CSheetSystemData& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(1));
            // 1000 above the upper limit of 6379000, so the page cannot be left; Cancel afterwards
            // adds no second message.
            sheet.datumPage.Item(1011)->SetText(L"6380000");
            EXPECT_FALSE(sheet.SetActivePage(0));
            sheet.PressButton(ui::IdCancel);
        });
    });
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, L"Please enter a number between 6377000 and 6379000.");
}

TEST_F(DefinitionSheetTest, new_user_system_is_saved_named_and_shown) {
    JobCoordSystem record;
    RunDialog(record, 0, [&](CCoordinateSystemDlg& dialog) {
        RunSheet(dialog, IDC_CS_NEW, [&](CSheetSystemData& sheet) {
            EXPECT_EQ(sheet.Caption(), L"New Coordinate System");
            PickClass(sheet, L"Transverse_Mercator");
            // Offset 1 is the central meridian, 2 the scale factor and 3 the false easting. The
            // latitude at offset 0 and the false northing at offset 4 keep their starting values.
            sheet.projectionPage.Item(kFirstRow + 1)->SetText(L"3");
            sheet.projectionPage.Item(kFirstRow + 2)->SetText(L"0.9996");
            sheet.projectionPage.Item(kFirstRow + 3)->SetText(L"500000");
            sheet.projectionPage.Item(kZoneLabel)->SetText(L"UTM 31");
            ASSERT_TRUE(sheet.SetActivePage(1));
            auto* combo = sheet.datumPage.ItemAs<ui::ComboBox>(kDatumCombo);
            // Picking a listed datum takes its values; no name check runs on leaving.
            combo->PickByUser(combo->FindStringExact(-1, L"ED50"));
            // A new system starts with 6378137, so 6378388 shows that the pick has filled the
            // fields.
            EXPECT_EQ(sheet.datumPage.Item(1011)->GetText(), L"6378388");
            sheet.PressButton(ui::IdOk);
        });
        // OK on the sheet selects the new system in the dialog: group USER, the datum picked on
        // the second page, and the zone text as projection.
        EXPECT_EQ(dialog.ItemAs<ui::ComboBox>(IDC_CS_GROUP)->GetLBText(dialog.ItemAs<ui::ComboBox>(IDC_CS_GROUP)->GetCurSel()), L"USER");
        EXPECT_EQ(dialog.ItemAs<ui::ComboBox>(IDC_CS_DATUM)->GetLBText(dialog.ItemAs<ui::ComboBox>(IDC_CS_DATUM)->GetCurSel()), L"ED50");
        EXPECT_EQ(dialog.ItemAs<ui::ComboBox>(IDC_CS_PROJECTION)->GetLBText(dialog.ItemAs<ui::ComboBox>(IDC_CS_PROJECTION)->GetCurSel()), L"UTM 31");
        EXPECT_TRUE(dialog.GrabToPng(Grabs() + "/coordinate_system_dlg.png"));
    });
    EXPECT_STREQ(record.SystemObject()->GetName(), L"USER/ED50/UTM 31");
    std::vector<std::wstring> lines;
    ASSERT_TRUE(coordsys::ReadListFile(files::UserSystemsFile(), lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(coordsys::GetSystemName(lines[0]), L"USER/ED50/UTM 31");
    // The ellipsoid is saved by its numbers, 6378388 and 297, under a general name.
    EXPECT_NE(lines[0].find(L"SPHEROID[\"Ellipsoid parameters\",6378388,297]"), std::wstring::npos) << lines[0];
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(record.FromWgs84(0.0, 3.0, 0.0, x, y, z));
    EXPECT_NEAR(x, 500000.0, 200.0); // ED50's shift moves it a little
}

TEST_F(DefinitionSheetTest, new_then_cancel_leaves_the_new_template_applied) {
    JobCoordSystem record;
    RunDialog(record, 0, [&](CCoordinateSystemDlg& dialog) {
        RunSheet(dialog, IDC_CS_NEW, [](CSheetSystemData& sheet) { sheet.PressButton(ui::IdCancel); });
        // New... has already applied its template to the dialog's system, and cancelling the sheet
        // does not take that back. Cancel on the dialog does, which is why the script presses it
        // before RunDialog would press OK.
        EXPECT_STREQ(dialog.System().SystemObject()->GetName(), L"USER");
        dialog.PressButton(ui::IdCancel);
    });
    EXPECT_STREQ(record.SystemObject()->GetName(), L"WGS 84");
    // The user list must not come into being when no definition was confirmed.
    EXPECT_FALSE(std::filesystem::exists(Host("Program Files/Veltra Field/User.csl")));
}

TEST_F(DefinitionSheetTest, job_page_in_a_bare_sheet_is_read_only_and_decides_fitted_pages) {
    JobCoordSystem record;
    ui::PropertySheet sheet(L"");
    CCoordSystemPage page;
    // Record and read-only state are given to the page before the sheet is shown, since here no
    // dialog does it.
    page.SetRecord(record);
    page.SetReadOnly(true);
    sheet.AddPage(page);
    ui::ScopedModalHook hook([&](ui::Dialog&) {
        for (int id : {IDC_CS_NEW, IDC_CS_GROUP, IDC_CS_DATUM, IDC_CS_PROJECTION, IDC_CS_VERTICAL})
            EXPECT_FALSE(page.Item(id)->IsEnabled()) << id;
        EXPECT_EQ(page.ItemAs<ui::ComboBox>(IDC_CS_GROUP)->GetLBText(0), L"World Geodetic System");
        sheet.PressButton(ui::IdOk);
    });
    sheet.DoModal();
    EXPECT_STREQ(record.SystemObject()->GetName(), L"WGS 84");

    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* projected = factory.CreateFromWKT(BuildProjectionTemplate(L"Transverse_Mercator").c_str());
    // The template gives a compound system: its head is the horizontal part and its tail the
    // vertical one. The rows below combine these plain parts with fitted systems built on them.
    const auto* compound = dynamic_cast<const CS_CompoundCoordinateSystem*>(projected);
    ASSERT_NE(compound, nullptr);
    const CS_CoordinateSystem* fittedH =
        factory.CreateFittedHorizontalCoordinateSystem(L"Fitted", compound->GetHeadCS(), 0, 0, 1, 0, 0, 0);
    const CS_CoordinateSystem* fittedV =
        factory.CreateFittedVerticalCoordinateSystem(L"FittedV", compound->GetTailCS(), 0, 0, 0, 0, 0);
    // Each flag follows its own part. A fitted head with a plain tail gives the horizontal page
    // alone, and two plain parts give neither.
    const struct {
        const CS_CoordinateSystem* head;
        const CS_CoordinateSystem* tail;
        bool horizontal, vertical;
    } rows[] = {{fittedH, fittedV, true, true}, {fittedH, compound->GetTailCS(), true, false},
                {compound->GetHeadCS(), compound->GetTailCS(), false, false}};
    int n = 0;
    for (const auto& row : rows) {
        const CS_CoordinateSystem* system =
            factory.CreateCompoundCoordinateSystem((L"C" + std::to_wstring(n++)).c_str(), row.head, row.tail);
        bool horizontal = false, vertical = false;
        CCoordSystemPage::FittedPagesFor(system, horizontal, vertical);
        EXPECT_EQ(horizontal, row.horizontal);
        EXPECT_EQ(vertical, row.vertical);
    }
}

} // namespace
