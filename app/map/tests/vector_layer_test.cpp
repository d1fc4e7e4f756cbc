/*
 * Checks how a VectorLayer keeps its display settings and mandatory fields in side files, looks up
 * colours and fill patterns, and copies its set-up to another layer. The tests fill FakeLayer
 * objects directly and compare the whole text of the files that result. Settings pass between
 * objects through the disk: one object saves, and a new object over the same path loads.
 */
#include <gtest/gtest.h>

#include "app/map/menu_attribute.h"
#include "app/map/tests/fake_layer.h"
#include "app/map/tests/map_fixture.h"

namespace {

class VectorLayerTest : public MapFolderTest {
protected:
    // The side files take their names from this path: the settings go to trees.drw and trees.mnd,
    // and the pick list of a field such as Species goes to treesSpecies.mnu.
    const std::wstring path_ = L"\\My Documents\\trees.csv";
};

TEST_F(VectorLayerTest, display_settings_round_trip_through_the_side_files) {
    FakeLayer layer(path_);
    layer.colorIndex = 6;
    layer.penWidth = 3;
    layer.penStyle = 1;
    layer.fillPattern = 4;
    layer.visibilityLimit = 5000;
    layer.labelField = 2;
    layer.AddMandatoryField(0);
    layer.AddMandatoryField(3);
    ASSERT_EQ(layer.SaveDisplaySettings(), 1);
    // The first 0 is the symbol index, left at its default. No symbol name is set, so the text
    // ends after the line of the label field.
    EXPECT_EQ(ReadText(L"\\My Documents\\trees.drw"), "0\n6\n3\n1\n4\n5000\n2\n");
    EXPECT_EQ(ReadText(L"\\My Documents\\trees.mnd"), "0\n3");

    // A new object starts from the defaults, so the values expected below must have come from the
    // two files.
    FakeLayer again(path_);
    ASSERT_EQ(again.LoadDisplaySettings(), 1);
    EXPECT_EQ(again.colorIndex, 6);
    EXPECT_EQ(again.penWidth, 3);
    EXPECT_EQ(again.penStyle, 1);
    EXPECT_EQ(again.fillPattern, 4);
    EXPECT_EQ(again.visibilityLimit, 5000);
    EXPECT_EQ(again.labelField, 2);
    EXPECT_EQ(again.MandatoryFields(), (std::vector<int>{0, 3}));
    EXPECT_EQ(again.IsFieldMandatory(3), 1);
    EXPECT_EQ(again.IsFieldMandatory(1), 0);

    // No mandatory fields now: the old list stays on disk and comes back.
    again.ClearMandatoryFields();
    ASSERT_EQ(again.SaveDisplaySettings(), 1);
    FakeLayer third(path_);
    third.LoadDisplaySettings();
    EXPECT_EQ(third.MandatoryFields(), (std::vector<int>{0, 3}));
}

TEST_F(VectorLayerTest, values_out_of_range_are_ignored_one_by_one) {
    struct Case {
        const char* label;
        std::string drw;
        int color, width, style, fill, limit, labelField;
        std::wstring symbolName;
    };
    // The defaults are colour 0, width 1, style 0, fill 0, limit 10,000,000, label -1.
    const Case cases[] = {
        {"colour 20", "0\n20\n2\n1\n3\n900\n4\n", 0, 2, 1, 3, 900, 4, L""},
        {"five numbers", "0\n5\n2\n1\n3\n", 0, 1, 0, 0, 10000000, -1, L""},
        {"limit 0", "0\n5\n2\n1\n3\n0\n1\n", 5, 2, 1, 3, 10000000, 1, L""},
        {"limit too large", "0\n5\n0\n2\n8\n10000001\n1\n", 5, 1, 0, 0, 10000000, 1, L""},
        {"six numbers keep the label", "0\n14\n1\n0\n7\n1\n", 14, 1, 0, 7, 1, -1, L""},
        {"name up to the blank", "0\n1\n1\n0\n0\n10\n-1\nmy icon.bmp", 1, 1, 0, 0, 10, -1, L"my"},
    };
    // A new layer for each case starts from the defaults, so a rejected number shows up as its
    // default while its neighbours load. In "limit too large" the width 0, style 2 and fill 8 each
    // lie one step outside 1 to 3, 0 to 1 and 0 to 7. With "five numbers" none is applied, yet the
    // load still returns 1.
    for (const Case& c : cases) {
        ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\trees.drw", c.drw));
        FakeLayer layer(path_);
        ASSERT_EQ(layer.LoadDisplaySettings(), 1) << c.label;
        EXPECT_EQ(layer.colorIndex, c.color) << c.label;
        EXPECT_EQ(layer.penWidth, c.width) << c.label;
        EXPECT_EQ(layer.penStyle, c.style) << c.label;
        EXPECT_EQ(layer.fillPattern, c.fill) << c.label;
        EXPECT_EQ(layer.visibilityLimit, c.limit) << c.label;
        EXPECT_EQ(layer.labelField, c.labelField) << c.label;
        EXPECT_EQ(layer.symbolName, c.symbolName) << c.label;
    }
    // A settings file that cannot be read makes the load return 0. Without a dot in the path no
    // side file name can be formed, so the save returns 0 as well.
    FakeLayer missing(L"\\My Documents\\none.csv");
    EXPECT_EQ(missing.LoadDisplaySettings(), 0);
    FakeLayer noExtension(L"\\My Documents\\none");
    EXPECT_EQ(noExtension.SaveDisplaySettings(), 0);
}

TEST_F(VectorLayerTest, colours_and_patterns_come_from_their_tables) {
    FakeLayer layer(path_);
    struct Case {
        int index;
        uint32_t color;
    };
    // The table holds red, green and blue in that order, but the result has red in its lowest
    // byte: index 3 is {0, 0, 255} and gives 0xFF0000.
    for (const Case& c :
         {Case{0, 0x000000}, Case{3, 0xFF0000}, Case{6, 0x0000FF}, Case{8, 0x808000}, Case{14, 0xFF00FF}}) {
        layer.colorIndex = c.index;
        EXPECT_EQ(layer.GetColor(), c.color) << c.index;
    }
    uint16_t rows[8];
    layer.fillPattern = 1;
    layer.GetFillPattern(rows);
    EXPECT_EQ(rows[0], 0xFF);
    EXPECT_EQ(rows[2], 0x00);
    layer.fillPattern = 6;
    layer.GetFillPattern(rows);
    EXPECT_EQ(rows[3], 0xE7);
}

TEST_F(VectorLayerTest, copy_takes_fields_pick_lists_and_look_but_no_features) {
    FakeLayer source(path_);
    source.storage.AddField(kFieldText, L"Species", 40, 0);
    source.storage.AddField(kFieldNumeric, L"Height", 8, 2);
    source.storage.AddField(kFieldText, L"Note", 250, 0);
    source.storage.AddPoint({1, 2, 3}, nullptr, nullptr);
    source.AddMandatoryField(1);
    source.colorIndex = 9;
    source.labelField = 0;
    source.symbolName = L"tree.bmp";
    FileMenuAttribute species(path_, L"Species");
    species.AddItem(L"Oak");
    species.AddItem(L"Birch");
    ASSERT_EQ(species.Save(), 1);
    // An empty list of Note with dependent lists of its items.
    FileMenuAttribute note(path_, L"Note");
    // Saved without items, the list still loads, with a count of 0. That is the condition under
    // which the copy goes on to look for treesNote*.mnu.
    ASSERT_EQ(note.Save(), 1);
    ASSERT_TRUE(files::WriteAnsiTextFile(L"\\My Documents\\treesNoteOld.mnu", std::string("dry\n")));
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents\\out"));

    FakeLayer destination(L"\\My Documents\\out\\trees.csv");
    ASSERT_EQ(VectorLayer::CopyLayerData(source, destination), 1);
    ASSERT_EQ(destination.storage.fields.size(), 3u);
    EXPECT_EQ(destination.storage.fields[1].name, L"Height");
    EXPECT_EQ(destination.storage.fields[1].width, 8);
    EXPECT_EQ(destination.storage.fields[1].decimals, 2);
    EXPECT_TRUE(destination.storage.points.empty());
    EXPECT_EQ(destination.MandatoryFields(), std::vector<int>{1});
    EXPECT_EQ(destination.colorIndex, 9);
    EXPECT_EQ(destination.labelField, 0);
    // The symbol name stays with the source, so the copied settings file ends after the label
    // field although the source had tree.bmp.
    EXPECT_EQ(destination.symbolName, L"");
    EXPECT_EQ(ReadText(L"\\My Documents\\out\\trees.drw"), "0\n9\n1\n0\n0\n10000000\n0\n");
    EXPECT_EQ(ReadText(L"\\My Documents\\out\\treesSpecies.mnu"), "Oak\nBirch\n");
    EXPECT_EQ(ReadText(L"\\My Documents\\out\\treesNoteOld.mnu"), "dry\n");

    std::unique_ptr<MenuAttribute> menu = destination.CreateFieldMenu(0);
    auto* fileMenu = dynamic_cast<FileMenuAttribute*>(menu.get());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->GetPath(), L"\\My Documents\\out\\treesSpecies.mnu");
    // The three fields have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(destination.CreateFieldMenu(3), nullptr);
}

TEST_F(VectorLayerTest, copy_fails_on_a_field_type_the_destination_lacks) {
    FakeLayer source(path_);
    // Put straight into the field list, past AddField, so that the source holds a type the copy
    // cannot pass on.
    source.storage.fields.push_back({L"When", kFieldDateTime, 20, 0});
    FakeLayer destination(L"\\My Documents\\copy.csv");
    EXPECT_EQ(VectorLayer::CopyLayerData(source, destination), 0);
}

} // namespace
