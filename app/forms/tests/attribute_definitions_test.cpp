/*
 * Checks the rules behind the attribute forms as plain functions, with no window open: how a kind
 * turns into a stored type, width and decimals, how a stored definition turns back into a kind,
 * and what a layer's file name and contents allow. Each test walks a table of inputs and expected
 * results, and its messages carry a value of the row so that a failure can be found. Two of the
 * tests read the same sort of definition differently, once for the list and once for editing.
 */
#include "app/forms/attribute_definitions.h"
#include "app/map/auto_attribute.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(AttributeDefinitions, kinds_store_their_type_width_and_decimals) {
    struct Row {
        int kind, width, decimals;
        int type, storedWidth, storedDecimals;
    };
    // Only text, menu and numeric take the width they are given. The others have a fixed one: 250
    // for image and voice, 8 for date and time, 1 for yes/no. Decimals survive for numeric alone,
    // so the 3 given to text and the 4 given to time are stored as 0.
    const Row rows[] = {
        {kKindText, 40, 3, 0, 40, 0},    {kKindMenu, 20, 0, 0, 20, 0},  {kKindImage, 5, 0, 0, 250, 0},
        {kKindVoice, 5, 0, 0, 250, 0},   {kKindNumeric, 9, 2, 1, 9, 2}, {kKindDate, 15, 0, 3, 8, 0},
        {kKindTime, 15, 4, 0, 8, 0},     {kKindYesNo, 15, 0, 2, 1, 0},
    };
    for (const Row& row : rows) {
        AttributeFieldDef def;
        // Stops the test when a kind is refused, since the definition would then hold nothing
        // worth comparing.
        ASSERT_TRUE(ApplyKindStorage(row.kind, row.width, row.decimals, def)) << row.kind;
        EXPECT_EQ(def.type, row.type) << row.kind;
        EXPECT_EQ(def.width, row.storedWidth) << row.kind;
        EXPECT_EQ(def.decimals, row.storedDecimals) << row.kind;
    }
    // Kinds run from 0 to 7, so 8 and -1 are the nearest values outside. A refused kind must leave
    // the definition as the caller had it.
    AttributeFieldDef untouched{L"Keep", 1, 7, 2, 1};
    EXPECT_FALSE(ApplyKindStorage(8, 10, 0, untouched));
    EXPECT_FALSE(ApplyKindStorage(-1, 10, 0, untouched));
    EXPECT_EQ(untouched.type, 1);
    EXPECT_EQ(untouched.width, 7);
}

TEST(AttributeDefinitions, special_names_are_exact_and_case_sensitive) {
    struct Row {
        const wchar_t* name;
        bool image, special;
    };
    // An image name is "Picture" alone or with a space and an accepted number: 3 and 4 pass, 0 and
    // 5 do not, and "Picture12" fails for want of the space. Every image name here is also
    // special, while "Sound" and "Time" are special without being images.
    const Row rows[] = {
        {L"Picture", true, true},    {L"Picture 3", true, true},   {L"Picture 4", true, true},
        {L"Picture 5", false, false}, {L"Picture 0", false, false}, {L"picture", false, false},
        {L"Picture12", false, false}, {L"Sound", false, true},      {L"sound", false, false},
        {L"Time", false, true},      {L"TIME", false, false},      {L"Name", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsImageName(row.name), row.image) << row.name;
        EXPECT_EQ(IsSpecialName(row.name), row.special) << row.name;
    }
}

TEST(AttributeDefinitions, the_list_shows_kind_and_icon_of_each_definition) {
    struct Row {
        AttributeFieldDef def;
        bool hasMenu;
        int kind, icon;
    };
    // The name is looked at before the menu: "Picture 2" stays an image though it has one. For
    // other names of type 0 the menu decides between menu and text. Types 3, 4 and 5 are all
    // listed as dates with icon 3.
    const Row rows[] = {
        {{L"Picture 2", 0, 250}, true, kKindImage, 5}, {{L"Sound", 0, 250}, false, kKindVoice, 7},
        {{L"Time", 0, 8}, false, kKindTime, 4},        {{L"Species", 0, 30}, true, kKindMenu, 0},
        {{L"Note", 0, 30}, false, kKindText, 1},       {{L"Height", 1, 8, 2}, false, kKindNumeric, 2},
        {{L"Ok", 2, 1}, false, kKindYesNo, 6},         {{L"Planted", 3, 8}, false, kKindDate, 3},
        {{L"Stamp", 4, 8}, false, kKindDate, 3},       {{L"Clock", 5, 8}, false, kKindDate, 3},
    };
    for (const Row& row : rows) {
        const ShownKind shown = ShownKindOf(row.def, row.hasMenu);
        EXPECT_EQ(shown.kind, row.kind) << row.def.name;
        EXPECT_EQ(shown.icon, row.icon) << row.def.name;
    }
}

TEST(AttributeDefinitions, numeric_widths_count_sign_and_point) {
    struct Row {
        int digits, decimals;
        bool integerWidth;
        int width;
    };
    // The flag saves the sign place only without decimals: 10 digits stay 10 with it, while 15
    // become 16 without it. With decimals it makes no difference, and 8 digits need 10 places
    // either way.
    const Row rows[] = {
        {6, 0, false, 7},  // a shapefile's six digits
        {10, 0, true, 10}, // MIF integers: no sign
        {8, 2, true, 10},  // 8 digits, sign and point
        {8, 2, false, 10},
        {15, 0, false, 16},
        {1, 0, true, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NumericStoredWidth(row.digits, row.decimals, row.integerWidth), row.width) << row.digits;
        // The way back must give the same digits, or opening and saving a field would change its
        // width.
        EXPECT_EQ(NumericDigitsOfWidth(row.width, row.decimals, row.integerWidth), row.digits) << row.width;
    }
    // A stored width of 0 opens with the largest number of digits.
    EXPECT_EQ(NumericDigitsOfWidth(0, 0, false), 15);
    // The point costs one digit: 14 digits with sign and point fill 16 places, just as 15 digits
    // with a sign do.
    EXPECT_EQ(NumericDigitsOfWidth(0, 2, false), 14);
}

TEST(AttributeDefinitions, modify_opens_with_the_kind_of_the_definition) {
    struct Row {
        AttributeFieldDef def;
        bool hasMenu, integerWidth;
        int kind, width;
    };
    // The width is what the form shows, so numeric fields come back as digits: 7 becomes 6, a MIF
    // integer keeps its 10, and 10 with two decimals becomes 8. Type 4 has no kind to edit and
    // gives -1, though the list shows it as a date.
    const Row rows[] = {
        {{L"Species", 0, 30}, true, false, kKindMenu, 30},   {{L"Picture", 0, 250}, false, false, kKindImage, 250},
        {{L"Sound", 0, 250}, false, false, kKindVoice, 250}, {{L"Time", 0, 8}, false, false, kKindTime, 8},
        {{L"Note", 0, 44}, false, false, kKindText, 44},     {{L"Count", 1, 7, 0}, false, false, kKindNumeric, 6},
        {{L"Count", 1, 10, 0}, false, true, kKindNumeric, 10}, {{L"Depth", 1, 10, 2}, false, true, kKindNumeric, 8},
        {{L"Ok", 2, 1}, false, false, kKindYesNo, 1},        {{L"Planted", 3, 8}, false, false, kKindDate, 8},
        {{L"Stamp", 4, 8}, false, false, -1, 0},
    };
    for (const Row& row : rows) {
        const EditedKind edited = EditedKindOf(row.def, row.hasMenu, row.integerWidth);
        EXPECT_EQ(edited.kind, row.kind) << row.def.name;
        // The width means something only when a kind was found.
        if (row.kind >= 0) {
            EXPECT_EQ(edited.width, row.width) << row.def.name;
        }
    }
}

TEST(AttributeDefinitions, the_file_name_decides_what_a_layer_allows) {
    struct Row {
        const wchar_t* file;
        bool restricted, integerWidth, existing;
    };
    // The extension is matched by case: "trees.MIF" does not get the MIF integer rule. A name
    // without an extension and one ending in ".axf.ext" are restricted and do not count as
    // existing files with fields; a CSV file is restricted and does count.
    const Row rows[] = {
        {L"\\My Documents\\trees.shp", false, false, true}, {L"\\My Documents\\trees.csv", true, false, true},
        {L"\\My Documents\\trees.mif", false, true, true},  {L"\\My Documents\\job.axf.ext", true, false, false},
        {L"Walls", true, false, false},                    {L"\\My Documents\\trees.MIF", false, false, true},
    };
    for (const Row& row : rows) {
        const LayerFileRules rules = RulesOfLayerFile(row.file);
        EXPECT_EQ(rules.restricted, row.restricted) << row.file;
        EXPECT_EQ(rules.integerWidth, row.integerWidth) << row.file;
        EXPECT_EQ(rules.existingWithFields, row.existing) << row.file;
    }
}

TEST(AttributeDefinitions, buttons_follow_the_activation_table) {
    struct Row {
        bool readOnly;
        int definitions, features;
        bool existing;
        PageButtons shown;
    };
    // Read-only outranks the rest: the last row equals the second but for that flag and shows no
    // button. In a file that already has fields, remove is the one button withheld, with or
    // without features.
    const Row rows[] = {
        {false, 0, 0, false, {true, true, true}},   // new or empty
        {false, 3, 5, true, {true, true, false}},   // a file with fields
        {false, 3, 0, true, {true, true, false}},   // a file with fields, no features yet
        {false, 3, 5, false, {false, false, false}}, // database or DXF
        {false, 0, 5, false, {false, false, false}}, // features but no fields
        {true, 0, 0, false, {false, false, false}},  // background layer
        {true, 3, 5, true, {false, false, false}},
    };
    for (const Row& row : rows) {
        const PageButtons shown = VisibleButtons(row.readOnly, row.definitions, row.features, row.existing);
        EXPECT_EQ(shown.add, row.shown.add) << row.definitions << "/" << row.features;
        EXPECT_EQ(shown.modify, row.shown.modify) << row.definitions << "/" << row.features;
        EXPECT_EQ(shown.remove, row.shown.remove) << row.definitions << "/" << row.features;
    }
}

TEST(AttributeDefinitions, width_ranges_by_kind) {
    struct Row {
        int kind, minimum, decimals;
        bool integerWidth;
        int low, high;
    };
    // The minimum passed in raises the lower end, as 20 does for text. A MIF integer ignores it
    // and pins both ends to 10; two decimals bring back 1 to 15.
    const Row rows[] = {
        {kKindText, 1, 0, false, 1, 250}, {kKindText, 20, 0, false, 20, 250}, {kKindMenu, 1, 0, false, 1, 30},
        {kKindNumeric, 1, 0, false, 1, 15}, {kKindNumeric, 1, 0, true, 10, 10}, {kKindNumeric, 1, 2, true, 1, 15},
    };
    for (const Row& row : rows) {
        const WidthRange range = WidthRangeOf(row.kind, row.minimum, row.decimals, row.integerWidth);
        EXPECT_EQ(range.minimum, row.low) << row.kind;
        EXPECT_EQ(range.maximum, row.high) << row.kind;
    }
}

} // namespace
