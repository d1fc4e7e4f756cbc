/*
 * Opens the feature property form over a fake layer with eight fields and checks its rows,
 * prompts, pick lists and deletion. Pick lists and the mandatory field list are real files under a
 * temporary root, while the features themselves live in a fake storage object. A modal hook acts
 * for the user: it is called for the form and again for an editor that the form opens, so one hook
 * may have to tell several dialogs apart. Pick lists appear as popup menus and are answered by a
 * menu hook instead. What the user entered is read back from the form's values array, which is
 * indexed by field.
 */
#include "app/forms/calendar_dlg.h"
#include "app/forms/edit_numeric_attribute_dlg.h"
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/feature_property_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/attribute_form_ids.h"
#include "app/forms/local_pos_page.h"
#include "app/forms/ole_date.h"
#include "app/map/tests/fake_layer.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"
#include "platform/time/device_clock.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Feet as the display unit of a job in metres.
class FeetPositionText : public LocalPositionSource {
public:
    // There is no live fix here; the coordinates shown come from the position and gpsData pointers
    // given to the form.
    bool IsPositionValid() override { return false; }
    bool GetCurrentFix(double&, double&, double&, GpsPositionRecord&) override { return false; }
    bool IsGeographic() override { return geographic; }
    double MetresToLinearUnit(double metres) override { return metres; }
    // A job coordinate of 1000 m becomes 3280.840 ft, and an HRMS of 0.02 m becomes 0.066 ft.
    double MetresToDistUnits(double metres) override { return metres / 0.3048; }
    // The number is cut to whole degrees without any conversion, so a point with x 1000 and y 2000
    // reads "E 1000" and "N 2000". That shows which coordinate went to which row.
    std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative) override {
        return std::wstring(1, degrees < 0 ? negative : positive) + L" " + std::to_wstring(static_cast<int>(degrees));
    }
    // The format writes the letter, a blank and the number. The expected "  3280.840 ft" therefore
    // starts with two blanks: a blank passed as the letter, then the one from the format. The unit
    // is not added here.
    std::wstring FormatDirectedDistance(double value, wchar_t positive, wchar_t negative) override {
        wchar_t text[64];
        std::swprintf(text, 64, L"%lc %.3lf", value < 0 ? negative : positive, value);
        return text;
    }
    std::wstring ShortUnitLabel() override { return L"ft"; }
    bool geographic = false;
};

class DeleteRefusingStorage : public FakeStorage {
public:
    using FakeStorage::FakeStorage;
    // Zero tells the form that nothing was deleted. The flag can be switched between runs, so the
    // same form meets both a refusal and a success.
    int DeleteFeature(int feature) override { return refuse ? 0 : FakeStorage::DeleteFeature(feature); }
    bool refuse = false;
};

class TreeLayer : public FakeLayer {
public:
    TreeLayer() : FakeLayer(L"\\My Documents\\job\\trees.shp"), trees(L"\\My Documents\\job\\trees.shp") {}
    // The pointer leads to a member of the layer, so it is good for as long as the layer lives.
    VectorStorage* GetStorage() override { return &trees; }
    DeleteRefusingStorage trees;
};

using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

// The order must match the field list in SetUp, because these names index the values array and
// also serve as row numbers. kFields comes last and so equals the number of fields, 8.
enum Field { kName, kHeight, kCount, kPlanted, kHealthy, kPdop, kSpecies, kSort, kFields };

class FeaturePropertyDlgTest : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\job"));
        // The last number of Height is 2 and that of Count is 0, which shows in the rows as 12.35
        // and 100.
        layer_.trees.fields = {{L"Name", 0, 20, 0},   {L"Height", 1, 8, 2}, {L"Count", 1, 6, 0},
                               {L"Planted", 3, 8, 0}, {L"Healthy", 2, 1, 0}, {L"PDOP", 0, 10, 0},
                               {L"Species", 0, 30, 0}, {L"Sort", 0, 30, 0}};
        // A pick list file is named after the layer file and the field: trees and Species. A
        // dependent list adds the parent's value, as in trees, Sort and Oak.
        ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\job\\treesSpecies.mnu", L"Oak\nBirch\n"));
        // The plain Sort list is empty, so the choices the tests see for it come from the file of
        // the chosen species.
        ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\job\\treesSort.mnu", L""));
        ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\job\\treesSortOak.mnu", L"Red oak\nCork oak\n"));
        form_.layer = &layer_;
    }
    // Runs the form; `body` acts while it shows, then `close` (OK by default) is pressed.
    int Run(const std::function<void()>& body, int close = ui::IdOk) {
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            body();
            // The body may already have ended the form, as a successful delete does, and then no
            // further button is pressed.
            if (!shown.IsEnded())
                shown.PressButton(close);
        });
        return form_.DoModal();
    }
    std::wstring SoftKey() { return form_.SoftKeys()->KeyText(ui::SoftKey::Left); }

    TreeLayer layer_;
    CFeaturePropertyDlg form_;
};

TEST_F(FeaturePropertyDlgTest, shows_fields_then_coordinates_then_gnss_rows) {
    SetAttributeText(form_.values[kName], L"T1");
    form_.values[kHeight].number = 12.345;
    form_.values[kCount].number = 100;
    // The parts are stored as day, month, year but shown month first: 4, 5, 2024 appears as
    // 05/04/24.
    form_.values[kPlanted].date[0] = 4, form_.values[kPlanted].date[1] = 5, form_.values[kPlanted].date[2] = 2024;
    form_.values[kHealthy].logical = 1;
    SetAttributeText(form_.values[kPdop], L"1.2");
    const Rows fields = {{L"Name", L"T1"},  {L"Height", L"12.35"}, {L"Count", L"100"}, {L"Planted", L"05/04/24"},
                         {L"Healthy", L"Yes"}, {L"PDOP", L"1.2"},  {L"Species", L""}, {L"Sort", L""}};
    struct Case {
        const char* label;
        double z;
        int status;
        bool geographic;
        Rows tail;
    };
    // A z of 0 leaves out the Altitude row, while 3.048 m gives 10.000 ft. Status 5, 4 and 2 give
    // FIXED, FLOAT and SDGPS, followed by HRMS and VRMS; status 1 gives none of these three rows.
    // The GNSS PDOP row is separate from the field of the same name, so both appear.
    const Case cases[] = {
        {"fixed, with height", 3.048, 5, false,
         {{L"Easting", L"  3280.840 ft"}, {L"Northing", L"  6561.680 ft"}, {L"Altitude", L"10.000 ft"},
          {L"Satellites", L"9"}, {L"PDOP", L"1.5"}, {L"Status", L"FIXED"}, {L"HRMS", L"0.066 ft"},
          {L"VRMS", L"0.098 ft"}}},
        {"float, no height", 0.0, 4, false,
         {{L"Easting", L"  3280.840 ft"}, {L"Northing", L"  6561.680 ft"}, {L"Satellites", L"9"}, {L"PDOP", L"1.5"},
          {L"Status", L"FLOAT"}, {L"HRMS", L"0.066 ft"}, {L"VRMS", L"0.098 ft"}}},
        {"autonomous", 0.0, 1, false,
         {{L"Easting", L"  3280.840 ft"}, {L"Northing", L"  6561.680 ft"}, {L"Satellites", L"9"}, {L"PDOP", L"1.5"}}},
        {"geographic, sdgps", 0.0, 2, true,
         {{L"Latitude", L"N 2000"}, {L"Longitude", L"E 1000"}, {L"Satellites", L"9"}, {L"PDOP", L"1.5"},
          {L"Status", L"SDGPS"}, {L"HRMS", L"0.066 ft"}, {L"VRMS", L"0.098 ft"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FeetPositionText feet;
        feet.geographic = c.geographic;
        const MapPoint at{1000, 2000, c.z};
        GpsData gps{};
        gps.satellites = 9, gps.pdop = 1.5f, gps.status = c.status, gps.hrms = 0.02f, gps.vrms = 0.03f;
        // The form receives plain pointers to the point, the GNSS data and the text source. They
        // are declared before it and so outlive it.
        CFeaturePropertyDlg form;
        form.layer = &layer_;
        // The whole array is copied, spare slots included, so the field rows are the same in each
        // case.
        std::copy(form_.values, form_.values + kAttributeSlots, form.values);
        form.position = &at;
        form.gpsData = &gps;
        form.positionText = &feet;
        form.viewOnly = 1;
        Rows rows;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            for (int r = 0; r < form.List().GetItemCount(); ++r)
                rows.emplace_back(form.List().GetItemText(r, 0), form.List().GetItemText(r, 1));
            EXPECT_EQ(form.Caption(), L"Feature Properties");
            EXPECT_EQ(form.Item(IDC_FEATURE_TITLE)->GetText(), L"fake");
            EXPECT_EQ(form.SoftKeys()->KeyText(ui::SoftKey::Left), L"OK");
            // The picture is taken only when the environment variable names a folder, and only for
            // the one case with status 5, so the file is written once.
            if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"); keep != nullptr && c.status == 5)
                shown.GrabToPng(std::string(keep) + "/feature_property_dlg.png");
            shown.PressButton(ui::IdOk);
        });
        EXPECT_EQ(form.DoModal(), ui::IdOk);
        Rows expected = fields;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(FeaturePropertyDlgTest, a_survey_job_names_its_fields_id_and_description) {
    form_.namedFields = 0;
    Run([&] {
        EXPECT_EQ(form_.Item(IDC_FEATURE_TITLE)->GetText(), L"Point");
        // Without a position there are no coordinate rows, leaving just the eight fields. A failed
        // assertion returns from this lambda alone, and Run still closes the form.
        ASSERT_EQ(form_.List().GetItemCount(), kFields);
        EXPECT_EQ(form_.List().GetItemText(0, 0), L"ID");
        EXPECT_EQ(form_.List().GetItemText(1, 0), L"Description");
        EXPECT_EQ(form_.List().GetItemText(7, 0), L"Description");
    });
}

TEST_F(FeaturePropertyDlgTest, mandatory_fields_are_offered_on_ok_and_on_cancel_until_filled) {
    // Name, Planted and the automatic PDOP are mandatory; PDOP counts as filled.
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\job\\trees.mnd", L"0\n3\n5"));
    // The file holds one field index per line, and it must be written before this call reads it.
    layer_.LoadMandatoryFields();
    ASSERT_EQ(layer_.MandatoryFields(), (std::vector<int>{0, 3, 5}));
    devclock::SystemTime day{};
    day.year = 2026, day.month = 3, day.day = 14, day.hour = 12;
    ASSERT_TRUE(devclock::SetSystemTime(day));
    // The expected day is taken from the local time, not from the system time just set, because
    // the two can fall on different dates.
    const devclock::SystemTime local = devclock::GetLocalTime();
    double today = 0;
    // With the time parts at zero the result is a whole day number, which is what the picker is
    // expected to start with.
    ASSERT_TRUE(OleDateFromParts(OleDateParts{local.year, local.month, local.day, 0, 0, 0}, today));
    for (int close : {static_cast<int>(ui::IdOk), static_cast<int>(ui::IdCancel)}) {
        SCOPED_TRACE(close);
        CFeaturePropertyDlg form;
        form.layer = &layer_;
        std::vector<std::wstring> offered;
        int textRuns = 0, showings = 0;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            // The hook also runs for the editors, so the form is recognised by its address. It is
            // shown twice in each round, and the counter separates the two showings.
            if (&shown == &form) {
                // A zero marks a mandatory field still to be filled: Name at 0 and Planted at 3.
                // Optional fields start as filled even when empty, and so does PDOP at 5.
                const std::vector<int> unfilled{0, 1, 1, 0, 1, 1, 1, 1}, filled(kFields, 1);
                EXPECT_EQ(form.FilledFlags(), ++showings == 1 ? unfilled : filled);
                shown.PressButton(close);
                // The prompts open during the button press and come back through this same hook.
                // When the press returns, the missing values have been given and the form has
                // ended, for Cancel as well as for OK.
                EXPECT_TRUE(shown.IsEnded());
                return;
            }
            if (auto* text = dynamic_cast<CEditTextAttributeDlg*>(&shown)) {
                offered.push_back(text->label);
                // An empty text first: offered again.
                shown.Item(IDC_ATTRIBUTE_EDIT)->SetText(++textRuns == 1 ? L"" : L"Oak 7");
                shown.PressButton(ui::IdOk);
                return;
            }
            if (auto* picker = dynamic_cast<CCalendarDlg*>(&shown)) {
                offered.push_back(L"date");
                // The picker is accepted without choosing a day, so today's date is what reaches
                // the Planted field.
                EXPECT_DOUBLE_EQ(picker->GetDate(), today);
                shown.PressButton(ui::IdOk);
                return;
            }
            ADD_FAILURE() << "an unexpected form";
            shown.PressButton(ui::IdCancel);
        });
        EXPECT_EQ(form.DoModal(), close);
        // Name appears twice because the empty text was not accepted and "Oak 7" was. PDOP is
        // mandatory but is not offered.
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"Name", L"Name", L"date"}));
        EXPECT_EQ(std::wstring(form.values[kName].text), L"Oak 7");
        EXPECT_EQ(form.values[kPlanted].date[0], local.day);
        EXPECT_EQ(form.values[kPlanted].date[1], local.month);
        EXPECT_EQ(form.values[kPlanted].date[2], local.year);
        EXPECT_EQ(form.modified, 1);
        // Shown again, the object keeps its filled flags: nothing is offered.
        offered.clear();
        EXPECT_EQ(form.DoModal(), close);
        EXPECT_TRUE(offered.empty());
    }
}

TEST_F(FeaturePropertyDlgTest, view_only_forms_and_automatic_fields_take_no_edit) {
    struct Case {
        int viewOnly;
        int row;
    };
    // The first three rows could be edited if the form were not view only; the last is on an
    // editable form, but its field is automatic.
    const Case cases[] = {{1, kName}, {1, kCount}, {1, kPlanted}, {0, kPdop}};
    for (const Case& c : cases) {
        CFeaturePropertyDlg form;
        form.layer = &layer_;
        form.viewOnly = c.viewOnly;
        int opened = 0;
        ui::ScopedModalHook hook([&](ui::Dialog& shown) {
            // A dialog other than the form counts as an editor that should not have opened. It is
            // cancelled so that a failing case still ends.
            if (&shown != &form) {
                ++opened;
                shown.PressButton(ui::IdCancel);
                return;
            }
            form.List().ClickRowByUser(c.row);
            shown.PressButton(ui::IdOk);
        });
        form.DoModal();
        EXPECT_EQ(opened, 0) << c.row;
        EXPECT_EQ(form.modified, 0) << c.row;
    }
}

TEST_F(FeaturePropertyDlgTest, a_new_parent_value_clears_the_dependent_field) {
    // The dependent field is given a value first, as otherwise its clearing could not be seen.
    SetAttributeText(form_.values[kSort], L"Cork oak");
    std::vector<std::vector<std::wstring>> popups;
    ui::ScopedMenuHook pick([&](const ui::MenuItem& popup) {
        std::vector<std::wstring> items;
        for (const ui::MenuItem& item : popup.items)
            items.push_back(item.text);
        popups.push_back(items);
        // The first item is picked each time: Oak for the species, then Red oak for the sort.
        return popup.items.front().id;
    });
    // Picking Oak empties Sort even though the old value, Cork oak, is in Oak's own list.
    Run([&] { form_.List().ClickRowByUser(kSpecies); });
    EXPECT_EQ(std::wstring(form_.values[kSpecies].text), L"Oak");
    EXPECT_EQ(std::wstring(form_.values[kSort].text), L"");
    // The dependent field then offers the list of the parent's value.
    Run([&] { form_.List().ClickRowByUser(kSort); });
    EXPECT_EQ(std::wstring(form_.values[kSort].text), L"Red oak");
    EXPECT_EQ(popups, (std::vector<std::vector<std::wstring>>{{L"Oak", L"Birch"}, {L"Red oak", L"Cork oak"}}));
}

TEST_F(FeaturePropertyDlgTest, an_empty_parent_is_offered_before_its_dependent_list) {
    std::vector<std::wstring> firsts;
    ui::ScopedMenuHook pick([&](const ui::MenuItem& popup) {
        firsts.push_back(popup.items.front().text);
        // The last item is picked, which is Birch in the species list and Silver birch in the list
        // of one that follows.
        return popup.items.back().id;
    });
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\job\\treesSortBirch.mnu", L"Silver birch\n"));
    // One click on Sort brings up two menus. Species is still empty and is asked for first, and
    // its answer decides which file the second menu is read from.
    Run([&] { form_.List().ClickRowByUser(kSort); });
    EXPECT_EQ(firsts, (std::vector<std::wstring>{L"Oak", L"Silver birch"}));
    EXPECT_EQ(std::wstring(form_.values[kSpecies].text), L"Birch");
    EXPECT_EQ(std::wstring(form_.values[kSort].text), L"Silver birch");
}

TEST_F(FeaturePropertyDlgTest, delete_asks_and_reports_a_refusal) {
    layer_.trees.points = {MapPoint{1, 2, 0}, MapPoint{3, 4, 0}};
    // Index 1 is the second of the two points, so a successful delete leaves one.
    form_.featureIndex = 1;
    // Message boxes are answered with Yes, so the question before the delete does not stop it.
    ui::MessageBoxRecorder boxes(ui::IdYes);
    layer_.trees.refuse = true;
    bool stayed = false;
    Run([&] {
        EXPECT_EQ(SoftKey(), L"Delete");
        form_.PressButton(ID_DELETE_FEATURE);
        stayed = !form_.IsEnded();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes.LastText(), L"Couldn't delete feature.");
    EXPECT_FALSE(form_.IsFeatureDeleted());
    layer_.trees.refuse = false;
    // The same form is run again, now with a storage that agrees. The delete ends the form by
    // itself with IdOk, so Run has no button left to press.
    EXPECT_EQ(Run([&] { form_.PressButton(ID_DELETE_FEATURE); }), ui::IdOk);
    EXPECT_TRUE(form_.IsFeatureDeleted());
    EXPECT_EQ(layer_.trees.points.size(), 1u);
}

} // namespace
