/*
 * Runs the page that edits a map layer's attribute fields against real layer files. A test makes
 * or opens a layer, gives the page plain pointers to it and to the map, and runs the page in a
 * sheet while a callback presses its buttons; the outcome is then read from the page, the storage
 * or the files. Changes to a layer that holds data end up in a copy with the data carried over,
 * while a new layer takes its fields into its own storage. The layer has to stay open for as long
 * as the sheet runs.
 */
#include "app/forms/form_ids.h"
#include "app/forms/submenu_attribute_dlg.h"
#include "app/forms/tests/layer_schema_fixture.h"
#include "app/map/menu_attribute_dlg.h"
#include "platform/files/file_find.h"
#include "platform/files/file_modes.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Tests that run one sheet use page_; those that loop over cases make a page per round, so no
// state carries over from the round before.
class LayerAttributePageTest : public LayerSchemaTest {
protected:
    // Column 1 shows the kind offered to the user, which is more than the stored type tells: an
    // Image field is stored as type 0, just like Text.
    std::wstring Kind(int row) { return page_.List().GetItemText(row, 1); }
    CLayerAttributePage page_;
};

// One field as its storage reports it. In the expectations below type 0 is text, 1 numeric, 2
// yes/no and 3 a date. The defaulted comparison covers the four members, so a wrong width alone
// fails a test.
struct FieldShape {
    std::wstring name;
    int type, width, decimals;
    bool operator==(const FieldShape&) const = default;
};

std::vector<FieldShape> Schema(VectorStorage& s) {
    std::vector<FieldShape> fields;
    for (int i = 0; i < s.GetFieldCount(); ++i) {
        // One zeroed character more than the 50 asked for, so that a name of full length still
        // ends in a null.
        wchar_t name[51] = {};
        s.GetFieldName(i, name, 50);
        fields.push_back({name, s.GetFieldType(i), s.GetFieldWidth(i), s.GetFieldDecimals(i)});
    }
    return fields;
}

// Lets a failed comparison print a field readably, such as "Count 1/7/0". The name is narrowed
// character by character, which suits the ASCII names used here.
std::ostream& operator<<(std::ostream& out, const FieldShape& f) {
    return out << std::string(f.name.begin(), f.name.end()) << " " << f.type << "/" << f.width << "/" << f.decimals;
}

// Per layer format: the copy of a five-point layer after a new field and a wider Text field (none on a
// CSV layer, whose text fields are all 250 wide). The schema is as each storage reports it back: MIF
// dates read 10 wide, MIF integers 10.
struct CopyCase {
    const wchar_t* layer;
    const wchar_t* copy;
    bool textOnly;
    int newKind;
    const wchar_t* newWidth; // as typed; empty for none
    // The copy's fields in order, with the new one last.
    std::vector<FieldShape> schema;
};

// The width typed is not always the width read back: 6 for Count becomes 7 in the shape layer, and
// the MIF layer reports 10 where none was typed.
TEST_F(LayerAttributePageTest, a_new_field_on_a_layer_with_data_goes_into_a_complete_copy) {
    const CopyCase cases[] = {
        {L"\\My Documents\\job\\trees.shp", L"\\My Documents\\job\\newtrees.shp", false, kKindNumeric, L"6",
         {{L"Name", 0, 30, 0}, {L"Height", 1, 8, 2}, {L"Planted", 3, 8, 0}, {L"Count", 1, 7, 0}}},
        {L"\\My Documents\\job\\trees.mif", L"\\My Documents\\job\\newtrees.mif", false, kKindNumeric, L"",
         {{L"Name", 0, 30, 0}, {L"Height", 1, 8, 2}, {L"Planted", 3, 10, 0}, {L"Count", 1, 10, 0}}},
        {L"\\My Documents\\job\\trees.csv", L"\\My Documents\\job\\newtrees.csv", true, kKindText, L"",
         {{L"Name", 0, 250, 0}, {L"Height", 0, 250, 0}, {L"Planted", 0, 250, 0}, {L"Count", 0, 250, 0}}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(std::string(c.layer, c.layer + std::wcslen(c.layer)));
        std::unique_ptr<VectorLayer> layer = MakeLayer(c.layer, c.textOnly);
        ASSERT_NE(layer, nullptr);
        CLayerAttributePage page;
        page.layer = layer.get();
        page.jobMap = &map_;
        const int result = RunSheet(page, [&] {
            EXPECT_TRUE(page.existing);
            EXPECT_TRUE(page.Item(IDC_ADD_FIELD)->IsVisible());
            EXPECT_TRUE(page.Item(IDC_MODIFY_FIELD)->IsVisible());
            // With data in the layer, fields can be added and widened but not removed.
            EXPECT_FALSE(page.Item(IDC_REMOVE_FIELD)->IsVisible());
            AddField(page, L"Count", c.newKind, c.newWidth);
            if (!c.textOnly) // a CSV layer asks no maximum characters
                Widen(page, 0, L"30");
        });
        EXPECT_EQ(result, ui::IdOk);
        // The copy is named by putting "new" before the old name, and the page gives that name
        // without folder or extension.
        EXPECT_EQ(page.newLayerName, L"newtrees");
        // The old layer is untouched until the layers page swaps the copy in.
        std::unique_ptr<VectorLayer> old = Reopen(c.layer);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->GetStorage()->GetFieldCount(), 3);
        std::unique_ptr<VectorLayer> copy = Reopen(c.copy);
        ASSERT_NE(copy, nullptr);
        VectorStorage& s = *copy->GetStorage();
        EXPECT_EQ(Schema(s), c.schema);
        ASSERT_EQ(s.GetFeatureCount(), 5);
        // The points keep their order, values and places, and the new field is empty, or 0 where
        // it is numeric. For i = 2 in the shape layer that means "Tree 3", a height of 12.5, a
        // first date part of 3 and the point 500020, 6000040.
        for (int i = 0; i < 5; ++i) {
            AttributeValues values{};
            GpsData gps{};
            ASSERT_EQ(s.ReadAttributes(i, values, &gps), 1);
            EXPECT_EQ(std::wstring(values[0].text), L"Tree " + std::to_wstring(i + 1));
            if (c.textOnly) {
                EXPECT_EQ(std::wstring(values[3].text), L"");
            } else {
                EXPECT_DOUBLE_EQ(values[1].number, 10.5 + i);
                EXPECT_EQ(values[2].date[0], i + 1);
                EXPECT_EQ(values[3].number, 0.0);
            }
            MapPoint at;
            ASSERT_EQ(s.GetPoint(i, at), 1);
            EXPECT_DOUBLE_EQ(at.x, 500000.0 + 10 * i);
            EXPECT_DOUBLE_EQ(at.y, 6000000.0 + 20 * i);
        }
        // Closes the storages before the next round. The page still holds its plain pointer to the
        // layer, so nothing may use the page after this.
        copy.reset();
        old.reset();
        layer.reset();
    }
}

TEST_F(LayerAttributePageTest, a_copy_that_cannot_be_created_keeps_the_user_on_the_page) {
    std::unique_ptr<VectorLayer> layer = MakeLayer(L"\\My Documents\\job\\trees.shp");
    ASSERT_NE(layer, nullptr);
    // A folder where the copy's file should go: the copy cannot be made.
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\job\\newtrees.shp"));
    page_.layer = layer.get();
    page_.jobMap = &map_;
    ui::MessageBoxRecorder boxes;
    const int result = RunSheet(page_, [&] { AddField(page_, L"Count", kKindNumeric, L"6"); });
    EXPECT_EQ(result, -1); // OK was refused; the test's Cancel closed the sheet
    EXPECT_EQ(boxes.LastText(), L"Cannot create file \\My Documents\\job\\newtrees.shp");
    // The failed save loses nothing: the three old fields and the new one are still in the page
    // and still marked as changed. No copy name is set, as there is no copy to swap in.
    EXPECT_EQ(page_.count, 4);
    EXPECT_TRUE(page_.dirty);
    EXPECT_EQ(page_.newLayerName, L"");
    // Opened again from its file, the original still has its three fields.
    EXPECT_EQ(Reopen(L"\\My Documents\\job\\trees.shp")->GetStorage()->GetFieldCount(), 3);
}

TEST_F(LayerAttributePageTest, a_new_layer_takes_its_fields_into_its_own_storage) {
    // made owns the layer and the cast below only borrows it, so made must live until the last use
    // of the page and the storage.
    std::unique_ptr<MapLayer> made(map_.OpenLayer(L"\\My Documents\\job\\walls.shp", true, kGeometryLine, 0, false));
    auto* layer = dynamic_cast<VectorLayer*>(made.get());
    ASSERT_NE(layer, nullptr);
    page_.layer = layer;
    page_.jobMap = &map_;
    std::vector<std::wstring> kinds;
    RunSheet(page_, [&] {
        for (int id : {IDC_ADD_FIELD, IDC_MODIFY_FIELD, IDC_REMOVE_FIELD})
            EXPECT_TRUE(page_.Item(id)->IsVisible()) << id;
        // There is no field to remove yet, so the button is shown but disabled.
        EXPECT_FALSE(page_.Item(IDC_REMOVE_FIELD)->IsEnabled());
        AddField(page_, L"Note", kKindText, L"40");
        AddField(page_, L"Picture 3", kKindImage);
        // With no name given, the field gets one that goes with its kind: the schema below has
        // Sound for this one and Time for the next.
        AddField(page_, L"", kKindVoice);
        AddField(page_, L"", kKindTime);
        AddField(page_, L"Depth", kKindNumeric, L"5", L"2");
        AddField(page_, L"Checked", kKindYesNo);
        AddField(page_, L"Visited", kKindDate);
        for (int row = 0; row < page_.List().GetItemCount(); ++row) {
            kinds.push_back(Kind(row));
            EXPECT_EQ(page_.List().GetItemImage(row), ShownKindOf(page_.definitions[row], false).icon);
        }
        // Of the seven rows the selected one is 6, the field added last.
        EXPECT_EQ(page_.List().GetNextSelected(-1), 6);
        if (const char* keep = std::getenv("VELTRA_SCREENSHOTS"))
            page_.GetSheet()->GrabToPng(std::string(keep) + "/layer_attribute_page.png");
    });
    EXPECT_EQ(kinds, (std::vector<std::wstring>{L"Text", L"Image", L"Voice", L"Time", L"Numeric", L"Yes/No", L"Date"}));
    // An empty name means that no copy was made, and the check for newwalls.shp at the end
    // confirms it on disk.
    EXPECT_EQ(page_.newLayerName, L"");
    EXPECT_TRUE(page_.existing);
    // Image, voice and time fields are stored as text, the first two 250 wide and the time 8.
    // Depth was typed as 5 with 2 decimals and reads back 7 wide.
    EXPECT_EQ(Schema(*layer->GetStorage()),
              (std::vector<FieldShape>{{L"Note", 0, 40, 0},
                                       {L"Picture 3", 0, 250, 0},
                                       {L"Sound", 0, 250, 0},
                                       {L"Time", 0, 8, 0},
                                       {L"Depth", 1, 7, 2},
                                       {L"Checked", 2, 1, 0},
                                       {L"Visited", 3, 8, 0}}));
    EXPECT_FALSE(files::PathExists(L"\\My Documents\\job\\newwalls.shp"));
}

TEST_F(LayerAttributePageTest, duplicate_names_and_the_fiftieth_field_are_refused) {
    std::unique_ptr<MapLayer> made(map_.OpenLayer(L"\\My Documents\\job\\walls.shp", true, kGeometryLine, 0, false));
    page_.layer = dynamic_cast<VectorLayer*>(made.get());
    page_.jobMap = &map_;
    ui::MessageBoxRecorder boxes;
    RunSheet(page_, [&] {
        AddField(page_, L"Note", kKindText, L"10");
        // Names are compared without regard to case, so NOTE clashes with Note and the count stays
        // at 1.
        AddField(page_, L"NOTE", kKindText, L"10");
        EXPECT_EQ(boxes.LastText(), L"Attribute already exists.");
        EXPECT_EQ(page_.count, 1);
        // F1 to F48 and Note make 49 fields, and Add is still enabled. F49 is taken as the
        // fiftieth, and only then is the button disabled.
        for (int i = 1; i < 49; ++i)
            AddField(page_, L"F" + std::to_wstring(i), kKindText, L"5");
        EXPECT_TRUE(page_.Item(IDC_ADD_FIELD)->IsEnabled());
        AddField(page_, L"F49", kKindText, L"5");
        EXPECT_EQ(page_.count, 50);
        EXPECT_FALSE(page_.Item(IDC_ADD_FIELD)->IsEnabled());
    }, ui::IdCancel);
}

TEST_F(LayerAttributePageTest, layers_that_take_no_change_hide_the_buttons) {
    struct Row {
        const wchar_t* file;
        bool withFields, withFeatures, readOnly;
    };
    const Row rows[] = {
        {L"\\My Documents\\job\\a.shp", false, true, false}, // features but no fields
        {L"\\My Documents\\job\\b.shp", false, false, true}, // read-only
    };
    for (const Row& row : rows) {
        std::unique_ptr<MapLayer> made(map_.OpenLayer(row.file, true, kGeometryPoint, 0, false));
        auto* layer = dynamic_cast<VectorLayer*>(made.get());
        ASSERT_NE(layer, nullptr);
        // One point is enough to give the layer data while it still has no fields.
        if (row.withFeatures) {
            AttributeValues values{};
            GpsData gps{};
            ASSERT_EQ(layer->GetStorage()->AddPoint(MapPoint{1, 2, 0}, values, &gps), 1);
        }
        CLayerAttributePage page;
        page.layer = layer;
        page.readOnly = row.readOnly ? 1 : 0;
        // Either condition is enough to hide the three buttons: the first layer is not read-only,
        // and the second has no features.
        RunSheet(page, [&] {
            for (int id : {IDC_ADD_FIELD, IDC_MODIFY_FIELD, IDC_REMOVE_FIELD})
                EXPECT_FALSE(page.Item(id)->IsVisible()) << id;
        });
    }
}

TEST_F(LayerAttributePageTest, menu_fields_edit_their_lists_and_a_sub_menu_goes_with_its_parent) {
    std::unique_ptr<MapLayer> made(map_.OpenLayer(L"\\My Documents\\job\\walls.shp", true, kGeometryLine, 0, false));
    page_.layer = dynamic_cast<VectorLayer*>(made.get());
    page_.jobMap = &map_;
    // In force for the whole sheet: it answers Yes, which makes the second menu field a sub-menu
    // of the first, and a message box with any other text fails the test.
    ui::ScopedMessageBoxHook yes([](const ui::MessageBoxCall& call) {
        EXPECT_EQ(call.text, L"Create sub-menu?");
        return static_cast<int>(ui::IdYes);
    });
    RunSheet(page_, [&] {
        // "Kind" with two items, then "Sort" as its sub-menu with one list per kind.
        {
            // Pressing Add brings up both the attribute's dialog and the dialog for its list. This
            // hook answers the two, and the cast tells them apart.
            ui::ScopedModalHook answer([&](ui::Dialog& d) {
                if (auto* menu = dynamic_cast<CMenuAttributeDlg*>(&d)) {
                    EXPECT_EQ(menu->fieldName, L"Kind");
                    // The width typed for the menu field is the longest item its list accepts.
                    EXPECT_EQ(menu->maxItemLength, 20);
                    for (const wchar_t* item : {L"Brick", L"Stone"}) {
                        // Takes over from the outer hook for the dialog that the list's Add button
                        // opens, and gives way to it again at the end of the round.
                        ui::ScopedModalHook type([item](ui::Dialog& e) {
                            e.Item(IDC_ATTRIBUTE_EDIT)->SetText(item);
                            e.PressButton(ui::IdOk);
                        });
                        d.PressButton(CMenuAttributeDlg::kAddId);
                    }
                    d.PressButton(ui::IdOk);
                    return;
                }
                Answer(d, L"Kind", kKindMenu, L"20");
            });
            page_.PressButton(IDC_ADD_FIELD);
        }
        {
            ui::ScopedModalHook answer([&](ui::Dialog& d) {
                if (auto* sub = dynamic_cast<CSubmenuAttributeDlg*>(&d)) {
                    EXPECT_EQ(sub->parentFieldName, L"Kind");
                    EXPECT_EQ(d.Item(IDC_PARENT_NAME)->GetText(), L"Kind");
                    auto* parents = d.ItemAs<ui::ComboBox>(IDC_PARENT_ITEM);
                    EXPECT_EQ(parents->GetCount(), 2);
                    for (int item = 0; item < 2; ++item) {
                        // Picked before Add, because a new item goes into the list of the parent
                        // item chosen here: Red under Brick, Grey under Stone.
                        parents->PickByUser(item);
                        ui::ScopedModalHook type([item](ui::Dialog& e) {
                            e.Item(IDC_ATTRIBUTE_EDIT)->SetText(item == 0 ? L"Red" : L"Grey");
                            e.PressButton(ui::IdOk);
                        });
                        d.PressButton(CMenuAttributeDlg::kAddId);
                    }
                    d.PressButton(ui::IdOk);
                    return;
                }
                Answer(d, L"Sort", kKindMenu, L"10");
            });
            page_.PressButton(IDC_ADD_FIELD);
        }
        EXPECT_EQ(Kind(0), L"Menu");
        EXPECT_EQ(Kind(1), L"Menu");
        // Lists are files beside the layer, named from the layer, the field and, for a sub-menu,
        // the parent's item, with CR LF after each item. They are on disk while the sheet is still
        // open. The sub-menu's own file reads as empty, since its items are in the lists per kind.
        EXPECT_EQ(ReadFile(L"\\My Documents\\job\\wallsKind.mnu"), "Brick\r\nStone\r\n");
        EXPECT_EQ(ReadFile(L"\\My Documents\\job\\wallsSort.mnu"), "");
        EXPECT_EQ(ReadFile(L"\\My Documents\\job\\wallsSortBrick.mnu"), "Red\r\n");
        EXPECT_EQ(ReadFile(L"\\My Documents\\job\\wallsSortStone.mnu"), "Grey\r\n");
        // Removing the parent removes the sub-menu field and every list of both.
        page_.List().SetSelected(0);
        // One press takes the count from 2 to 0, because Sort cannot stay without Kind.
        page_.PressButton(IDC_REMOVE_FIELD);
        EXPECT_EQ(page_.count, 0);
    }, ui::IdCancel);
    // Looked up after the sheet was left with Cancel, which must not bring the removed lists back.
    EXPECT_TRUE(files::ListFiles(L"\\My Documents\\job\\*.mnu").empty());
}

} // namespace
