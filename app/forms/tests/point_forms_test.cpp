// The go-to, destination, point information and points forms offscreen over layers in memory.
#include "app/forms/form_ids.h"
#include "app/forms/goto_dest_dlg.h"
#include "app/forms/goto_dlg.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/point_form_ids.h"
#include "app/forms/point_info_dlg.h"
#include "app/forms/points_dlg.h"
#include "app/forms/search_dlg.h"
#include "app/forms/search_results_dlg.h"
#include "app/forms/tests/page_picture.h"
#include "app/forms/tests/point_forms_fixture.h"
#include "app/map/menu_attribute.h"
#include "platform/ui/buttons.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/input_simulation.h"
#include "platform/ui/message_box.h"

#include <chrono>

namespace {

// Drives the forms the way a user would and compares what they show with what the layers in memory
// hold. Each test builds a form, hands Run a body that clicks, types and reads controls while the
// form is shown, and then often checks the form's results, the storage or the document after Run
// returns. A second form opened from the body needs its own ScopedModalHook in scope there,
// because the hook inside Run cancels it otherwise. Message boxes are answered and logged by a
// MessageBoxRecorder that must be alive before the form runs.
std::vector<std::wstring> Column(ui::ListView& list, int column) {
    std::vector<std::wstring> cells;
    for (int row = 0; row < list.GetItemCount(); ++row)
        cells.push_back(list.OnGetItemText(row, column));
    return cells;
}

std::vector<std::wstring> Titles(ui::ListView& list) {
    std::vector<std::wstring> titles;
    for (int i = 0; i < list.GetColumnCount(); ++i)
        titles.push_back(list.GetColumnText(i));
    return titles;
}

using Texts = std::vector<std::wstring>;

// Two layers whose storage order differs from their order by distance, so a form that mixes up row
// and feature number is caught. From the origin, "trees" sorts to near (1), middle (5), far (30),
// which are features 1, 2, 0. "mixed" sorts to line (0), p2 (1), p0 (2), which are features 1, 2,
// 0 as well.
class GotoTest : public PointFormsTest {
protected:
    void SetUp() override {
        PointFormsTest::SetUp();
        RegisterLayer& trees = AddLayer(L"trees");
        trees.storage.Add(L"far", {30, 0, 0});
        trees.storage.Add(L"near", {1, 0, 0});
        trees.storage.Add(L"middle", {0, 5, 0});
        RegisterLayer& mixed = AddLayer(L"mixed");
        mixed.storage.kind = kGeometryPoint;
        mixed.storage.Add(L"p0", {2, 0, 0});
        mixed.storage.Add(L"line", {0, 0, 0});
        mixed.storage.Add(L"p2", {1, 0, 0});
        // Overrides the kind per feature, making feature 1 a line among points. It lies exactly on
        // the reference position, so it heads the list unless lines are left out.
        mixed.storage.kinds = {kGeometryPoint, kGeometryLine, kGeometryPoint};
    }
};

// Walks the combinations of the single layer and points only flags. The single layer form hides
// the layer box and heads its first column ID, and points only drops the line feature from
// "mixed".
TEST_F(GotoTest, modes_of_the_callers_list_nearest_first_in_their_columns) {
    struct Case {
        int layerIndex;
        bool singleLayer, pointsOnly;
        const wchar_t* label;
        bool boxShown;
        Texts names, titles;
    };
    // Rows two and three open the same layer and differ only in the points only flag: "line" is
    // listed first in one and is missing from the other, while p2 stays ahead of p0 in both.
    const Case cases[] = {
        {1, true, false, L"Point:", false, {L"near", L"middle", L"far"}, {L"ID", L"Description"}},
        {1, false, false, L"Go to:", true, {L"line", L"p2", L"p0"}, {L"Name", L"Description"}},
        {1, false, true, L"Layer", true, {L"p2", L"p0"}, {L"Name", L"Description"}},
        {0, false, true, L"Layer", true, {L"near", L"middle", L"far"}, {L"Name", L"Description"}},
    };
    for (const Case& c : cases) {
        CGotoDlg dialog(&map_, 0, 0, false, c.layerIndex, c.singleLayer, c.pointsOnly);
        Run(dialog, [&] {
            EXPECT_EQ(dialog.Item(IDC_GOTO_LABEL)->GetText(), c.label);
            EXPECT_EQ(dialog.LayerBox().IsVisible(), c.boxShown);
            EXPECT_EQ(Column(dialog.List(), 0), c.names) << c.label;
            EXPECT_EQ(Titles(dialog.List()), c.titles);
            if (c.singleLayer) {
                // An ASSERT inside the body returns from the lambda only, so the checks after Run
                // are still made when the picture fails.
                ASSERT_TRUE(TakePicture(dialog, "goto_dlg_single_layer.png"));
            }
        });
        // The body neither taps a row nor presses OK, so the form must report no feature, which is
        // -1 and not 0, a valid feature number.
        EXPECT_EQ(dialog.GetChosenFeature(), -1);
    }
}

// Row and feature number must not be confused: after the switch to layer 1, row 1 is "p2", which
// is feature 2.
TEST_F(GotoTest, a_tap_chooses_the_rows_feature_and_a_tap_without_a_marked_row_does_nothing) {
    CGotoDlg dialog(&map_, 0, 0, true, 0, false, false);
    const int result = Run(dialog, [&] {
        ASSERT_TRUE(TakePicture(dialog, "goto_dlg.png"));
        EXPECT_EQ(dialog.LayerBox().GetCount(), 2);
        EXPECT_EQ(dialog.LayerBox().GetCurSel(), 0);
        // A tap on the list's empty part: the notification comes without a marked row.
        dialog.HandleNotify(ui::NotifyInfo{IDC_GOTO_LIST, ui::Notify::RowClick, -1, -1, {}});
        EXPECT_FALSE(dialog.IsEnded());
        // The layer has to change before the row is tapped. Row 1 is feature 2 in both layers
        // ("middle" and "p2"), so it is the check on the chosen layer that shows the switch took
        // effect.
        dialog.LayerBox().PickByUser(1);
        EXPECT_EQ(Column(dialog.List(), 0), (Texts{L"line", L"p2", L"p0"}));
        dialog.List().ClickRowByUser(1);
    });
    EXPECT_EQ(result, ui::IdOk);
    EXPECT_EQ(dialog.GetChosenLayer(), map_.GetVectorLayer(1));
    EXPECT_EQ(dialog.GetChosenFeature(), 2);
}

TEST_F(GotoTest, geographic_reference_measures_on_the_sphere) {
    // At latitude 80 one degree of longitude is shorter than half a degree of latitude.
    RegisterLayer& polar = AddLayer(L"polar");
    polar.storage.Add(L"east", {1, 80, 0});
    polar.storage.Add(L"north", {0, 80.5, 0});
    // On the plane "north" wins with 0.5 against 1. On the sphere one degree of longitude at
    // latitude 80 shrinks by the cosine, about 0.17, so "east" comes first with roughly 0.17
    // against 0.5.
    for (bool geographic : {false, true}) {
        // Layer index 2 is "polar", since SetUp has already added "trees" and "mixed" as 0 and 1.
        // The reference position is longitude 0, latitude 80.
        CGotoDlg dialog(&map_, 0, 80, geographic, 2, false, false);
        Run(dialog, [&] {
            const Texts expected = geographic ? Texts{L"east", L"north"} : Texts{L"north", L"east"};
            EXPECT_EQ(Column(dialog.List(), 0), expected);
        });
    }
}

// Builds on GotoTest for its two layers, so the expected orders by distance from the origin hold
// here too.
class DestinationTest : public GotoTest {
protected:
    ui::Edit& Edit(ui::Dialog& d, int id) { return *d.ItemAs<ui::Edit>(id); }
    TestUnits units_;
};

TEST_F(DestinationTest, geographic_edits_open_at_the_start_position_with_the_letter_of_the_sign) {
    // The start position goes in as x then y, that is longitude then latitude, while the form puts
    // latitude in its first edit. The values -0.5 and 52.25 differ in sign and size, so swapped
    // edits would show.
    CGotoDestDlg dialog(&map_, 0, true, -0.5, 52.25, false);
    double x = 0, y = 0;
    const int result = Run(dialog, [&] {
        EXPECT_EQ(dialog.Item(IDC_DEST_FIRST_LABEL)->GetText(), L"Latitude:");
        EXPECT_EQ(dialog.Item(IDC_DEST_SECOND_LABEL)->GetText(), L"Longitude:");
        // 52.25 degrees is 52 degrees and 15 minutes, and -0.5 is 0 degrees 30 minutes. The sign
        // is carried by the letter alone: positive latitude gives N, negative longitude gives W.
        EXPECT_EQ(Edit(dialog, IDC_DEST_FIRST).GetText(), L" 52\u00b0 15' 0.00\" N");
        EXPECT_EQ(Edit(dialog, IDC_DEST_SECOND).GetText(), L" 0\u00b0 30' 0.00\" W");
        EXPECT_NE(dynamic_cast<CGeoEdit*>(dialog.Item(IDC_DEST_FIRST)), nullptr);
        EXPECT_FALSE(dialog.InListMode());
        EXPECT_TRUE(Edit(dialog, IDC_DEST_FIRST).IsEnabled());
        EXPECT_FALSE(dialog.List().IsEnabled());
        ASSERT_TRUE(TakePicture(dialog, "goto_dest_dlg.png"));
        dialog.PressButton(ui::IdOk);
    });
    ASSERT_EQ(result, ui::IdOk);
    // Both start at 0, a valid index, so the checks for -1 prove that the call overwrites them
    // even when it returns false.
    int layer = 0, feature = 0;
    EXPECT_FALSE(dialog.GetSelectedFeature(layer, feature));
    EXPECT_EQ(layer, -1);
    EXPECT_EQ(feature, -1);
    // Coordinates come back in x, y order and in signed degrees, so the letter W has to turn into
    // a minus again.
    ASSERT_TRUE(dialog.GetTargetCoordinates(x, y));
    EXPECT_NEAR(x, -0.5, 1e-9);
    EXPECT_NEAR(y, 52.25, 1e-9);
}

// The start x of 30.48 metres is shown as 30.48 / 0.3048 = 100 feet. The typed 328.084 feet comes
// back as 328.084 * 0.3048 = 100.0000032 metres, without rounding to millimetres.
TEST_F(DestinationTest, grid_targets_are_typed_in_the_display_unit_and_returned_in_job_units) {
    units_.feet = true;
    CGotoDestDlg dialog(&map_, 0, false, 30.48, 0, false);
    // The units must be set before Run, because the edits are filled from them as the form opens.
    dialog.units = &units_;
    double x = 0, y = 0;
    Run(dialog, [&] {
        EXPECT_EQ(dialog.Item(IDC_DEST_FIRST_LABEL)->GetText(), L"X:");
        double shown = 0;
        ASSERT_TRUE(ui::ParseDouble(Edit(dialog, IDC_DEST_FIRST).GetText(), shown));
        EXPECT_NEAR(shown, 100, 1e-9);
        Edit(dialog, IDC_DEST_FIRST).SetText(L"328.084");
        dialog.PressButton(ui::IdOk);
    });
    ASSERT_TRUE(dialog.GetTargetCoordinates(x, y));
    EXPECT_DOUBLE_EQ(x, 100.0000032);
    EXPECT_EQ(y, 0);
    // A number the exchange cannot read keeps the form open with the framework's message.
    CGotoDestDlg refused(&map_, 0, false, 0, 0, false);
    // Must be in place before OK is pressed, so that the message is recorded and answered here.
    ui::MessageBoxRecorder boxes;
    Run(refused, [&] {
        Edit(refused, IDC_DEST_SECOND).SetText(L"north");
        refused.PressButton(ui::IdOk);
        EXPECT_FALSE(refused.IsEnded());
        EXPECT_EQ(boxes.LastText(), L"Please enter a number.");
    });
}

// With the last flag true the form starts on the list of layer 1, with the coordinate edits
// disabled. Coordinates and feature exclude each other in the result: once a row is chosen,
// GetTargetCoordinates returns false.
TEST_F(DestinationTest, list_mode_opens_for_a_previous_feature_and_a_tap_picks_a_feature) {
    CGotoDestDlg dialog(&map_, 1, false, 0, 0, true);
    const int result = Run(dialog, [&] {
        EXPECT_TRUE(dialog.InListMode());
        EXPECT_TRUE(dialog.ItemAs<ui::RadioButton>(IDC_DEST_FROM_LIST)->GetCheck());
        EXPECT_FALSE(Edit(dialog, IDC_DEST_FIRST).IsEnabled());
        // Never points only: the line feature is listed too.
        EXPECT_EQ(Column(dialog.List(), 0), (Texts{L"line", L"p2", L"p0"}));
        dialog.LayerBox().PickByUser(0);
        EXPECT_EQ(Column(dialog.List(), 0), (Texts{L"near", L"middle", L"far"}));
        dialog.HandleNotify(ui::NotifyInfo{IDC_DEST_LIST, ui::Notify::RowClick, -1, -1, {}});
        EXPECT_FALSE(dialog.IsEnded());
        // Row 2 of "trees" is "far", the most distant point but the first one stored, hence
        // feature 0 below.
        dialog.List().ClickRowByUser(2);
    });
    EXPECT_EQ(result, ui::IdOk);
    int layer = -1, feature = -1;
    ASSERT_TRUE(dialog.GetSelectedFeature(layer, feature));
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(feature, 0); // "far"
    double x, y;
    EXPECT_FALSE(dialog.GetTargetCoordinates(x, y));
    // Without vector layers the flag cannot choose the list.
    MapFile empty;
    CGotoDestDlg none(&empty, 0, false, 0, 0, true);
    Run(none, [&] { EXPECT_FALSE(none.InListMode()); });
}

TEST_F(DestinationTest, the_large_keyboard_serves_the_grid_edits_only) {
    SetLargeKeyboardSetting(nullptr, nullptr);
    StoreLargeKeyboard(true);
    for (bool geographic : {false, true}) {
        CGotoDestDlg dialog(&map_, 0, geographic, 0, 0, false);
        int keyboards = 0;
        Run(dialog, [&] {
            // Takes over from the hook in Run while the body lasts. Without it the keyboard would
            // be cancelled as an unexpected inner form, and the text would never reach the edit.
            ui::ScopedModalHook keyboard([&](ui::Dialog& d) {
                // Counts only forms that are a CKeyboardDlg. The typed 12.5 must arrive in the
                // tapped edit once OK closes the keyboard.
                if (auto* k = dynamic_cast<CKeyboardDlg*>(&d)) {
                    ++keyboards;
                    k->ItemAs<ui::Edit>(IDC_KEYBOARD_EDIT)->SetText(L"12.5");
                }
                d.PressButton(ui::IdOk);
            });
            ui::SimulateStylusDown(Edit(dialog, IDC_DEST_SECOND), ui::Point{2, 2});
            if (!geographic) {
                EXPECT_EQ(Edit(dialog, IDC_DEST_SECOND).GetText(), L"12.5");
            }
        });
        EXPECT_EQ(keyboards, geographic ? 0 : 1);
    }
}

class PointInfoTest : public PointFormsTest {
protected:
    ui::Edit& Edit(ui::Dialog& d, int id) { return *d.ItemAs<ui::Edit>(id); }
    TestUnits units_;
};

// Opening the form and pressing OK is enough to round the lengths, yet it does not count as a
// change: modified stays false.
TEST_F(PointInfoTest, grid_lengths_show_in_the_display_unit_to_millimetres_and_come_back_rounded) {
    struct Case {
        bool feet;
        double x, z;
        const wchar_t *shownX, *shownZ, *unit;
        // Rounding is done in metres, not in the unit shown. In the second case z = 0.3048 shows
        // as 1 ft, goes back to 0.3048 m and is rounded to 0.305. In the first, z = 1.0004 shows
        // as 1 and returns as 1.0.
        double backX, backZ; // after OK without a change
    };
    const Case cases[] = {
        {false, 12.34567, 1.0004, L"12.346", L"1", L"m", 12.346, 1.0},
        {true, 100.0000032, 0.3048, L"328.084", L"1", L"ft", 100.0, 0.305},
    };
    for (const Case& c : cases) {
        units_.feet = c.feet;
        CPointInfoDlg dialog;
        dialog.geographic = false;
        dialog.units = &units_;
        dialog.x = c.x, dialog.y = 5, dialog.z = c.z;
        const int result = Run(dialog, [&] {
            EXPECT_EQ(Edit(dialog, IDC_POINT_FIRST).GetText(), c.shownX);
            EXPECT_EQ(Edit(dialog, IDC_POINT_ALTITUDE).GetText(), c.shownZ);
            EXPECT_EQ(dialog.Item(IDC_POINT_FIRST_LABEL)->GetText(), L"Easting:");
            EXPECT_EQ(dialog.Item(IDC_POINT_SECOND_LABEL)->GetText(), L"Northing:");
            for (int id : {IDC_POINT_FIRST_UNIT, IDC_POINT_SECOND_UNIT, IDC_POINT_ALTITUDE_UNIT})
                EXPECT_EQ(dialog.Item(id)->GetText(), c.unit);
            dialog.PressButton(ui::IdOk);
        });
        ASSERT_EQ(result, ui::IdOk);
        // The tolerance is tight enough to tell the rounded 100.0 from the original 100.0000032,
        // which differs by about 3e-6.
        EXPECT_NEAR(dialog.x, c.backX, 1e-9);
        EXPECT_NEAR(dialog.z, c.backZ, 1e-9);
        EXPECT_FALSE(dialog.modified);
    }
}

// The form's geographic flag is left at its default, which the Latitude label shows to be on. Here
// the seconds carry five decimals, against two in the destination form.
TEST_F(PointInfoTest, geographic_points_edit_latitude_and_longitude_and_any_change_marks_the_point) {
    FileMenuAttribute codes(L"\\My Documents\\codes", L"");
    codes.AddItem(L"Oak");
    codes.AddItem(L"Birch");
    CPointInfoDlg dialog;
    dialog.pickList = &codes;
    dialog.name = L"P1";
    // "Ash" is not among the codes, so this checks that the box keeps a description from outside
    // its pick list: two items, but the text is still "Ash".
    dialog.description = L"Ash";
    dialog.x = 15.5, dialog.y = -33.25, dialog.z = 12.34567;
    Run(dialog, [&] {
        EXPECT_NE(dynamic_cast<CGeoEdit*>(dialog.Item(IDC_POINT_FIRST)), nullptr);
        EXPECT_EQ(dialog.Item(IDC_POINT_FIRST_LABEL)->GetText(), L"Latitude:");
        EXPECT_EQ(Edit(dialog, IDC_POINT_FIRST).GetText(), L" 33\u00b0 15' 0.00000\" S");
        EXPECT_EQ(Edit(dialog, IDC_POINT_ALTITUDE).GetText(), L"12.346");
        auto* box = dialog.ItemAs<ui::ComboBox>(IDC_POINT_DESCRIPTION);
        EXPECT_EQ(box->GetCount(), 2);
        EXPECT_EQ(box->GetText(), L"Ash");
        EXPECT_FALSE(dialog.modified);
        ASSERT_TRUE(TakePicture(dialog, "point_info_dlg.png"));
        // Picks "Birch", the second code. The pick alone must set modified, before OK is pressed.
        box->PickByUser(1);
        EXPECT_TRUE(dialog.modified);
        dialog.PressButton(ui::IdOk);
    });
    EXPECT_EQ(dialog.description, L"Birch");
    // Longitude was not edited and must come back exactly. Latitude and altitude are compared with
    // a tolerance, and the altitude returns as the millimetre value that was shown.
    EXPECT_EQ(dialog.x, 15.5);
    EXPECT_NEAR(dialog.y, -33.25, 1e-9);
    EXPECT_NEAR(dialog.z, 12.346, 1e-9);
}

// The keyboard follows the edit and not the coordinate system: in a grid job too, the first edit
// opens the latitude keyboard and the second the longitude one.
TEST_F(PointInfoTest, each_edit_opens_its_own_keyboard) {
    SetLargeKeyboardSetting(nullptr, nullptr);
    StoreLargeKeyboard(true);
    enum Kind { Text, Latitude, Longitude };
    struct Case {
        bool geographic;
        int id;
        Kind kind;
    };
    const Case cases[] = {{false, IDC_POINT_NAME, Text},      {false, IDC_POINT_ALTITUDE, Text},
                          {false, IDC_POINT_FIRST, Latitude}, {false, IDC_POINT_SECOND, Longitude},
                          {true, IDC_POINT_FIRST, Latitude},  {true, IDC_POINT_SECOND, Longitude},
                          {true, IDC_POINT_DESCRIPTION, Text}};
    for (const Case& c : cases) {
        CPointInfoDlg dialog;
        dialog.geographic = c.geographic;
        // Text is also what the hook falls back to, so the kind alone cannot tell a text keyboard
        // from none at all. The count of exactly one closes that gap.
        Kind opened = Text;
        int keyboards = 0;
        Run(dialog, [&] {
            ui::ScopedModalHook keyboard([&](ui::Dialog& d) {
                ++keyboards;
                opened = dynamic_cast<CLatKeyboardDlg*>(&d)   ? Latitude
                         : dynamic_cast<CLonKeyboardDlg*>(&d) ? Longitude
                                                              : Text;
                d.PressButton(ui::IdOk);
            });
            ui::Control& box = *dialog.Item(c.id);
            // Taps near the left edge at half the height, a spot inside edits and the description
            // box alike. OK on the keyboard marks the point as modified although the hook types
            // nothing.
            ui::SimulateStylusDown(box, ui::Point{4, box.GetWindowRect().Height() / 2});
            EXPECT_TRUE(dialog.modified);
        });
        EXPECT_EQ(keyboards, 1) << c.id;
        EXPECT_EQ(opened, c.kind) << c.id << " geographic " << c.geographic;
    }
}

// One layer with points P0 to P3 at x = 0 to 3 and descriptions d0 to d3, so the name tells the
// original feature number after a delete. The document's position 7, 8, 9 matches none of them.
class PointsTest : public PointFormsTest {
protected:
    void SetUp() override {
        PointFormsTest::SetUp();
        layer_ = &AddLayer(L"trees");
        for (int i = 0; i < 4; ++i)
            layer_->storage.Add(L"P" + std::to_wstring(i), {double(i), 0, 0}, L"d" + std::to_wstring(i));
        document_.position = {7, 8, 9};
    }
    // Must be called before the form runs; it lends the form the fixture's document and codes,
    // which outlive it.
    void Prepare(CPointsDlg& dialog) {
        dialog.document = &document_;
        dialog.featureCodes = &codes_;
    }
    // Answers the point information form: `name` typed, then OK.
    static std::unique_ptr<ui::ScopedModalHook> AnswerPoint(const std::wstring& name) {
        // The name is captured by copy because the hook runs long after this function has
        // returned. The caller keeps the pointer in a block of its own, so the hook is gone before
        // the next answer is set up.
        return std::make_unique<ui::ScopedModalHook>([=](ui::Dialog& d) {
            ASSERT_NE(dynamic_cast<CPointInfoDlg*>(&d), nullptr);
            d.ItemAs<ui::Edit>(IDC_POINT_NAME)->SetText(name);
            d.PressButton(ui::IdOk);
        });
    }
    RegisterLayer* layer_ = nullptr;
    TestDocument document_;
    FileMenuAttribute codes_{L"\\My Documents\\FeatureCodes", L""};
};

// The list is in storage order here, not by distance as in the go-to form, so row and feature
// number are the same. The tests below rely on that when they index the storage by row.
TEST_F(PointsTest, opens_on_the_first_row_of_layer_zero_in_storage_order) {
    CPointsDlg dialog(&map_, true);
    Prepare(dialog);
    Run(dialog, [&] {
        EXPECT_EQ(Column(dialog.List(), 0), (Texts{L"P0", L"P1", L"P2", L"P3"}));
        EXPECT_EQ(Titles(dialog.List()), (Texts{L"ID", L"Description"}));
        EXPECT_TRUE(dialog.List().IsSelected(0));
        ASSERT_TRUE(TakePicture(dialog, "points_dlg.png"));
    });
    MapFile empty;
    CPointsDlg none(&empty, true);
    Prepare(none);
    Run(none, [&] {
        none.PressButton(IDC_POINTS_ADD); // no point information form: the hook would cancel it
        EXPECT_EQ(none.List().GetItemCount(), 0);
    });
}

TEST_F(PointsTest, add_stores_a_named_point_at_the_current_position_and_selects_it) {
    CPointsDlg dialog(&map_, false);
    Prepare(dialog);
    ui::MessageBoxRecorder boxes;
    Run(dialog, [&] {
        {
            // An empty name confirmed with OK is treated like a cancel: no point is stored and no
            // message appears.
            auto answer = AnswerPoint(L"");
            dialog.PressButton(IDC_POINTS_ADD);
        }
        EXPECT_EQ(layer_->storage.GetFeatureCount(), 4) << "an empty name stores nothing";
        {
            auto answer = AnswerPoint(L"New");
            dialog.PressButton(IDC_POINTS_ADD);
        }
        ASSERT_EQ(layer_->storage.GetFeatureCount(), 5);
        EXPECT_EQ(layer_->storage.names[4], L"New");
        // The position comes from the document through the point form, which the hook leaves
        // untouched apart from the name.
        EXPECT_EQ(layer_->storage.points[4].x, 7);
        EXPECT_EQ(layer_->storage.points[4].z, 9);
        EXPECT_TRUE(dialog.List().IsSelected(4));
        // A refused point: the message names the layer and the list shows what was stored.
        layer_->storage.acceptPoints = false;
        {
            auto answer = AnswerPoint(L"Lost");
            dialog.PressButton(IDC_POINTS_ADD);
        }
        EXPECT_EQ(boxes.LastText(), L"Cannot save trees");
        EXPECT_EQ(dialog.List().GetItemCount(), 5);
        EXPECT_TRUE(dialog.List().IsSelected(4));
    });
    // One message in the whole run, from the refused point. Neither the empty name nor the stored
    // point may cause another.
    EXPECT_EQ(boxes.Calls().size(), 1u);
}

TEST_F(PointsTest, delete_asks_removes_through_the_layer_and_selects_the_row_before) {
    struct Case {
        int row;
        Texts left;
        int selected;
    };
    // The selection moves to the row before the deleted one but not below 0: row 2 gives 1, row 3
    // gives 2, and row 0 stays 0, now showing P1.
    const Case cases[] = {{0, {L"P1", L"P2", L"P3"}, 0}, {2, {L"P0", L"P1", L"P3"}, 1}, {3, {L"P0", L"P1", L"P2"}, 2}};
    for (const Case& c : cases) {
        // Each round needs four fresh points. Closing the old layers first makes the new one layer
        // zero, the one the form opens on; the earlier layer_ must not be used between this call
        // and SetUp.
        map_.CloseAll();
        SetUp();
        RegisterLayer& layer = *layer_;
        CPointsDlg dialog(&map_, false);
        Prepare(dialog);
        ui::MessageBoxRecorder yes(ui::IdYes);
        Run(dialog, [&] {
            dialog.List().ClickRowByUser(c.row);
            dialog.PressButton(IDC_POINTS_DELETE);
            EXPECT_EQ(yes.LastText(), L"Delete point P" + std::to_wstring(c.row) + L" ?");
            EXPECT_EQ(Column(dialog.List(), 0), c.left);
            EXPECT_EQ(dialog.List().GetNextSelected(-1), c.selected);
        });
        EXPECT_EQ(layer.storage.names, c.left);
        // A delete makes the document forget its previous target exactly once. The counter is
        // reset because the document is shared by all rounds.
        EXPECT_EQ(document_.forgotten, 1);
        document_.forgotten = 0;
    }
}

TEST_F(PointsTest, a_refused_delete_says_so_and_keeps_the_target) {
    layer_->storage.refuseDeletes = true;
    CPointsDlg dialog(&map_, false);
    Prepare(dialog);
    ui::MessageBoxRecorder yes(ui::IdYes);
    Run(dialog, [&] {
        dialog.PressButton(IDC_POINTS_DELETE);
        // Question and refusal go through the same recorder, so the last text being the refusal
        // shows that the delete was confirmed and then failed in the storage.
        EXPECT_EQ(yes.LastText(), L"Cannot save trees");
        EXPECT_EQ(dialog.List().GetItemCount(), 4);
    });
    // The target is forgotten only after a delete has succeeded, as the features still have their
    // numbers when it is refused.
    EXPECT_EQ(document_.forgotten, 0);
    // No answer Yes: nothing happens.
    layer_->storage.refuseDeletes = false;
    // Created while the first recorder still exists; the newer one answers. Deletes are accepted
    // again by now, so the count of 4 depends on the answer No alone.
    ui::MessageBoxRecorder no(ui::IdNo);
    CPointsDlg again(&map_, false);
    Prepare(again);
    Run(again, [&] { again.PressButton(IDC_POINTS_DELETE); });
    EXPECT_EQ(layer_->storage.GetFeatureCount(), 4);
}

TEST_F(PointsTest, edit_writes_name_and_position_and_the_list_takes_the_layers_columns) {
    CPointsDlg dialog(&map_, false);
    Prepare(dialog);
    ui::MessageBoxRecorder boxes;
    Run(dialog, [&] {
        dialog.List().ClickRowByUser(2);
        {
            ui::ScopedModalHook answer([](ui::Dialog& d) {
                EXPECT_EQ(d.ItemAs<ui::Edit>(IDC_POINT_NAME)->GetText(), L"P2");
                d.ItemAs<ui::Edit>(IDC_POINT_NAME)->SetText(L"Oak");
                // The first edit is x here, and the document's units are metres, so 2.5 is stored
                // unchanged.
                d.ItemAs<ui::Edit>(IDC_POINT_FIRST)->SetText(L"2.5");
                d.PressButton(ui::IdOk);
            });
            dialog.PressButton(IDC_POINTS_EDIT);
        }
        EXPECT_EQ(layer_->storage.names[2], L"Oak");
        // The description was not touched in the form, but name and description are written
        // together, so it has to survive the round trip.
        EXPECT_EQ(layer_->storage.descriptions[2], L"d2");
        EXPECT_EQ(layer_->storage.points[2].x, 2.5);
        EXPECT_EQ(Titles(dialog.List()), (Texts{L"Name", L"Description"}));
        EXPECT_EQ(dialog.List().OnGetItemText(2, 0), L"Oak");
        EXPECT_TRUE(dialog.List().IsSelected(2));
        // Refused writes: the message, and the row shows the stored name.
        layer_->storage.refuseWrites = true;
        {
            auto answer = AnswerPoint(L"Elm");
            dialog.PressButton(IDC_POINTS_EDIT);
        }
        EXPECT_EQ(boxes.LastText(), L"Cannot save trees");
        // The list must be filled from the storage and not from the form's fields, or it would
        // show "Elm", which was never stored.
        EXPECT_EQ(dialog.List().OnGetItemText(2, 0), L"Oak");
    });
}

TEST_F(PointsTest, without_a_marked_row_delete_and_edit_do_nothing) {
    CPointsDlg dialog(&map_, false);
    Prepare(dialog);
    ui::MessageBoxRecorder boxes;
    Run(dialog, [&] {
        // The form opens with row 0 marked, so the mark has to be cleared first. The empty message
        // log then shows that delete did not even ask.
        dialog.List().SetSelected(0, false);
        dialog.PressButton(IDC_POINTS_DELETE);
        dialog.PressButton(IDC_POINTS_EDIT); // a point form would be cancelled by the hook
    });
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(layer_->storage.GetFeatureCount(), 4);
}

TEST_F(PointsTest, find_searches_and_its_results_delete_through_the_layer) {
    CPointsDlg dialog(&map_, false);
    Prepare(dialog);
    ui::MessageBoxRecorder yes(ui::IdYes);
    std::vector<std::string> shown;
    Run(dialog, [&] {
        // One hook serves both inner forms in turn: OK on the search form leads to the results
        // form. The shown list records that order.
        ui::ScopedModalHook forms([&](ui::Dialog& d) {
            if (auto* search = dynamic_cast<CSearchDlg*>(&d)) {
                shown.push_back("search");
                EXPECT_FALSE(search->LayerBox().IsVisible());
                // Entry 1 is the description, and "d" matches d0 to d3, so all four points reach
                // the results form. The entry counts only when its used flag is set as well.
                SetAttributeText(search->criteria[1], L"d");
                search->used[1] = 1;
                d.PressButton(ui::IdOk);
            } else if (auto* results = dynamic_cast<CFindResultsDlg*>(&d)) {
                shown.push_back("results");
                EXPECT_EQ(results->List().GetItemCount(), 4);
                results->List().ClickRowByUser(1);
                // Removes P1 from the results, and the points form behind must show the same three
                // rows afterwards. The question is answered by the outer recorder.
                results->OnDelete();
                EXPECT_EQ(Column(results->List(), 0), (Texts{L"P0", L"P2", L"P3"}));
                EXPECT_EQ(results->List().GetNextSelected(-1), 0);
                d.PressButton(ui::IdCancel);
            }
        });
        dialog.PressButton(IDC_POINTS_FIND);
        EXPECT_EQ(Column(dialog.List(), 0), (Texts{L"P0", L"P2", L"P3"}));
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"search", "results"}));
    // Matches are feature numbers and must be renumbered after a delete. Removing feature 1 from
    // 0, 1, 2, 3 shifts the later ones down, giving 0, 1, 2; merely dropping the entry would leave
    // 0, 2, 3, with 3 past the end.
    EXPECT_EQ(document_.result.Matches(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(document_.forgotten, 1);
}

TEST_F(PointsTest, a_large_layer_reads_only_the_rows_shown) {
    RegisterStorage& storage = layer_->storage;
    // Starts at 4 because SetUp has stored P0 to P3, which makes 100000 points with 99999 as the
    // last row.
    for (int i = 4; i < 100000; ++i)
        storage.Add(L"P" + std::to_wstring(i), {double(i), 0, 0});
    CPointsDlg dialog(&map_, false);
    Prepare(dialog);
    // Forgets reads made before the form is shown. From here on the set holds what opening and
    // painting the list asked for.
    storage.rowsRead.clear();
    Run(dialog, [&] {
        ASSERT_TRUE(TakePicture(dialog, "points_dlg_large.png")); // paints: the first rows are hinted
        const int perPage = dialog.List().GetCountPerPage();
        // The set must not be empty before its last element is read in the next check; it also
        // proves that painting read rows at all.
        ASSERT_FALSE(storage.rowsRead.empty());
        // The set is sorted, so its last element is the highest row read. With 10 rows per page,
        // for example, nothing beyond row 11 may be touched, which leaves room for a partly
        // visible row.
        EXPECT_LE(*storage.rowsRead.rbegin(), perPage + 1);
        storage.rowsRead.clear();
        dialog.List().SetSelected(99999);
        dialog.List().EnsureVisible(99999);
        ASSERT_TRUE(TakePicture(dialog, "points_dlg_large_end.png"));
        ASSERT_FALSE(storage.rowsRead.empty());
        // At the end of the list the lowest row read counts. With 10 rows per page it must be at
        // least 99988, so jumping to the end may not read the rows in between.
        EXPECT_GE(*storage.rowsRead.begin(), 99999 - perPage - 1);
    });
}

} // namespace
