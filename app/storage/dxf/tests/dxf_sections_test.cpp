// The HEADER variables and the TABLES section.
#include "app/storage/dxf/dxf_header_section.h"
#include "app/storage/dxf/dxf_table.h"
#include "app/storage/dxf/tests/dxf_test_support.h"

#include <gtest/gtest.h>

using namespace dxftest;

TEST(DxfHeaderSection, variables_are_read_and_set_by_name) {
    DxfModel model;
    ASSERT_EQ(ReadModel(model, Dxf("0|SECTION|2|HEADER|9|$ACADVER|1|AC1015|9|$HANDSEED|5|2A|9|$EXTMIN|10|1|20|2|"
                                   "30|3|0|ENDSEC|0|EOF")),
              1);
    auto* header = static_cast<DxfHeaderSection*>(model.FindSection("HEADER"));
    int codes[4];
    DxfValue values[4];
    // The last argument is the room in the arrays, the result the number of groups filled in:
    // $EXTMIN has three, so room for 4 gives 3 and room for 2 gives 2. A variable that is not
    // there gives -1, which no count can be.
    ASSERT_EQ(header->GetVariable("$HANDSEED", codes, values, 1), 1);
    EXPECT_EQ(codes[0], 5);
    EXPECT_STREQ(values[0].string, "2A");
    EXPECT_EQ(header->GetVariable("$EXTMIN", codes, values, 4), 3);
    EXPECT_EQ(codes[2], 30);
    EXPECT_DOUBLE_EQ(values[2].d, 3);
    EXPECT_EQ(header->GetVariable("$EXTMIN", codes, values, 2), 2);
    EXPECT_EQ(header->GetVariable("$INSBASE", codes, values, 4), -1);
    // A missing variable is appended at the end with its records; an existing one changes in place.
    int set[2] = {10, 20};
    DxfValue point[2];
    point[0].d = 5;
    point[1].d = 6;
    EXPECT_EQ(header->SetVariable("$INSBASE", set, point, 2, nullptr), 2);
    point[0].d = 7;
    // Only one group is passed, so 10 becomes 7 while 20 and 30 keep the 2 and 3 that were read.
    EXPECT_EQ(header->SetVariable("$EXTMIN", set, point, 1, nullptr), 1);
    EXPECT_EQ(FirstDifference(Groups(SectionText(model, "HEADER")),
                              Lines("2|HEADER|9|$ACADVER|1|AC1015|9|$HANDSEED|5|2A|9|$EXTMIN|10|7.00000000|"
                                    "20|2.00000000|30|3.00000000|9|$INSBASE|10|5.00000000|20|6.00000000|0|ENDSEC")),
              "");
}

TEST(DxfTablesSection, layer_entries_define_the_model_layers) {
    // The LAYER table announces 12 entries and holds three, so the count must not steer the read;
    // ENDTAB ends the table.
    const std::string tables =
        "0|SECTION|2|TABLES|0|TABLE|2|LAYER|5|2|330|0|100|AcDbSymbolTable|70|12|"
        "0|LAYER|5|10|100|AcDbSymbolTableRecord|2|0|70|0|62|7|6|CONTINUOUS|"
        "0|LAYER|2|OFF|70|0|62|-5|6|CONTINUOUS|0|LAYER|2|WALLS|62|1|0|ENDTAB|"
        "0|TABLE|2|LTYPE|70|1|0|LTYPE|2|DASHED|70|0|3|__ __|72|65|73|2|40|0.75|49|0.5|49|-0.25|0|ENDTAB|"
        "0|ENDSEC|0|SECTION|2|ENTITIES|0|POINT|8|EXTRA|0|ENDSEC|0|EOF";
    DxfModel model;
    ASSERT_EQ(ReadModel(model, Dxf(tables)), 1);
    // Three layers come from the table; EXTRA is named only by the POINT and is added after them.
    // Numbers start at 1, so index 3 has number 4.
    ASSERT_EQ(model.GetLayerCount(), 4);
    EXPECT_STREQ(model.GetLayer(1)->name, "OFF");
    EXPECT_EQ(model.GetLayer(1)->colour, 5); // the definition takes the absolute colour
    EXPECT_EQ(model.GetLayer(2)->colour, 1);
    EXPECT_STREQ(model.GetLayer(3)->name, "EXTRA");
    EXPECT_EQ(model.GetLayer(3)->number, 4);
    auto* section = static_cast<DxfTablesSection*>(model.FindSection("TABLES"));
    DxfTable* layers = section->GetTable(0);
    EXPECT_EQ(layers->GetEntry(1)->TypeId(), kDxfLayerEntryType);
    // An LTYPE entry is of the unknown kind: its groups are kept as read, the repeated 49
    // included, and are written again in the same order.
    EXPECT_EQ(section->GetTable(1)->GetEntry(0)->TypeId(), kDxfUnknownTableEntryType);
    // 70 becomes the number of entries held; -5 stays in the entry; everything else as read.
    EXPECT_EQ(FirstDifference(Groups(SectionText(model, "TABLES")),
                              Lines("2|TABLES|0|TABLE|2|LAYER|5|2|330|0|100|AcDbSymbolTable|70|     3|"
                                    "0|LAYER|5|10|100|AcDbSymbolTableRecord|2|0|70|     0|62|     7|6|CONTINUOUS|"
                                    "0|LAYER|2|OFF|70|     0|62|    -5|6|CONTINUOUS|0|LAYER|2|WALLS|62|     1|"
                                    "0|ENDTAB|0|TABLE|2|LTYPE|70|     1|0|LTYPE|2|DASHED|70|     0|3|__ __|"
                                    "72|    65|73|     2|40|0.75000000|49|0.50000000|49|-0.25000000|0|ENDTAB|"
                                    "0|ENDSEC")),
              "");
    // A later colour change through the entry reaches the bound definition.
    DxfValue colour;
    colour.i16 = -3;
    // Entry 2 is WALLS. The -3 follows the same rule as a colour that is read, so the layer gets
    // 3.
    layers->GetEntry(2)->SetRecord(62, colour);
    EXPECT_EQ(model.GetLayer(2)->colour, 3);
}

TEST(DxfTablesSection, malformed_tables_fail_with_their_messages) {
    struct Case {
        const char* tables;
        const char* message;
    };
    // First a LAYER entry with no TABLE around it, then a table cut off by ENDSEC before its
    // ENDTAB, then a count of 99999, which does not fit the Int16 of group 70 (at most 32767).
    const Case cases[] = {
        {"0|LAYER|0|ENDSEC", "unexpected string.\n"},
        {"0|TABLE|2|LAYER|70|1|0|LAYER|2|A|0|ENDSEC", "error reading table: LAYER.\n"},
        {"0|TABLE|2|LAYER|70|99999|0|ENDTAB|0|ENDSEC", "error reading table: LAYER.\n"},
    };
    for (const Case& c : cases) {
        DxfModel model;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadModel(model, Dxf(std::string("0|SECTION|2|TABLES|") + c.tables + "|0|EOF")), 0) << c.tables;
        std::string messages = testing::internal::GetCapturedStderr();
        // The whole of stderr is compared, so a failing table must print its one message and the
        // callers above it must add nothing.
        EXPECT_EQ(messages, c.message) << c.tables;
    }
}
