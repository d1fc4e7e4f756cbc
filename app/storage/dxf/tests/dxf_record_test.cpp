// Value types of group codes, record kinds and record sets.
#include "app/storage/dxf/dxf_insert_entity.h"
#include "app/storage/dxf/dxf_record_set.h"
#include "app/storage/dxf/dxf_simple_entities.h"
#include "app/storage/dxf/tests/dxf_test_support.h"

#include <gtest/gtest.h>

using namespace dxftest;

// A group code alone decides the value type, so the edges of each range matter most: 147 is a
// Double and 148 a String, 178 an Int16 and 179 a String. Negative codes count as String too, here
// down to -5.
TEST(DxfValueType, group_codes_map_to_the_fixed_table) {
    struct Row {
        int first, last;
        DxfValueType type;
    };
    const Row rows[] = {
        {-5, 9, DxfValueType::String},     {10, 59, DxfValueType::Double},    {60, 79, DxfValueType::Int16},
        {80, 89, DxfValueType::String},    {90, 99, DxfValueType::Int32},     {100, 139, DxfValueType::String},
        {140, 147, DxfValueType::Double},  {148, 169, DxfValueType::String},  {170, 178, DxfValueType::Int16},
        {179, 209, DxfValueType::String},  {210, 210, DxfValueType::Double},  {211, 219, DxfValueType::String},
        {220, 220, DxfValueType::Double},  {230, 230, DxfValueType::Double},  {231, 269, DxfValueType::String},
        {270, 275, DxfValueType::Int8},    {276, 279, DxfValueType::String},  {280, 289, DxfValueType::Int8},
        {290, 309, DxfValueType::String},  {310, 369, DxfValueType::Hex},     {370, 1059, DxfValueType::String},
        {1060, 1070, DxfValueType::Int16}, {1071, 1071, DxfValueType::Int32}, {1072, 1200, DxfValueType::String},
    };
    for (const Row& row : rows)
        for (int code = row.first; code <= row.last; ++code)
            EXPECT_EQ(DxfValueTypeOf(code), row.type) << code;
    // No code ever makes a float record.
    for (int code = -10; code < 1100; ++code)
        EXPECT_NE(DxfValueTypeOf(code), DxfValueType::Float);
}

TEST(DxfRecord, kinds_follow_the_code_and_write_in_their_format) {
    struct Case {
        const char* groups; // one group as read
        int type;
        const char* written;
    };
    // Codes are padded to three columns and whole numbers to six: 40 becomes " 40", -7 gets four
    // blanks and 70000 one. Doubles get eight decimals, so 2.5 ends as 2.50000000, while the hex
    // value 1F comes back as it was.
    const Case cases[] = {
        {"1010|1.5", kDxfStringRecordType, "1010\n1.5\n"}, // kept as text, not as a double
        {"1071|70000", kDxfInt32RecordType, "1071\n 70000\n"},
        {"1070|-7", kDxfInt16RecordType, "1070\n    -7\n"},
        {"280|3", kDxfInt8RecordType, "280\n     3\n"},
        {"40|2.5", kDxfDoubleRecordType, " 40\n2.50000000\n"},
        {"330|1F", kDxfHexRecordType, "330\n1F\n"},
        {"1000|  padded  ", kDxfStringRecordType, "1000\npadded  \n"}, // leading blanks go, trailing stay
    };
    for (const Case& c : cases) {
        MemoryInput input(Dxf(c.groups));
        // The record comes back as a new object that the caller owns, hence the delete at the end
        // of the pass.
        DxfRecord* record = DxfRecord::ReadRecord(*input);
        ASSERT_NE(record, nullptr) << c.groups;
        EXPECT_EQ(record->TypeId(), c.type) << c.groups;
        // A new output for each case, because Text() closes the stream to flush it and nothing can
        // be written to it after that.
        MemoryOutput output;
        EXPECT_EQ(record->Write(*output), 1);
        EXPECT_EQ(output.Text(), c.written) << c.groups;
        delete record;
    }
    DxfValue end;
    end.string = "ENDSEC";
    // The text of a group 0 record tells the end of a section from the end of the file, so ENDSEC
    // must answer yes to only one of the two questions.
    DxfRecord* endsec = DxfRecord::Create(0, end, nullptr);
    EXPECT_TRUE(endsec->IsEndOfSection());
    EXPECT_FALSE(endsec->IsEndOfFile());
    delete endsec;
}

TEST(DxfRecordSet, keeps_repeated_groups_and_stops_at_group_0) {
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|HATCH|1001|APP|1000|first|1000|second|1071|5")), 1);
    DxfEntity* hatch = Entities(model)->GetEntity(0);
    DxfValue value;
    // Indexes count from 0 among the records of the same code: the 1001 before them is not
    // counted, so index 1 is "second" and index 2 finds nothing and returns 0.
    ASSERT_EQ(hatch->GetRecord(1000, value, 1), 1);
    EXPECT_STREQ(value.string, "second");
    EXPECT_EQ(hatch->GetRecord(1000, value, 2), 0);
    // A set that meets group 0 at once is empty and leaves the code to the next reader.
    MemoryInput input(Dxf("0|LINE"));
    DxfUnknownEntity empty;
    ASSERT_EQ(empty.Read(*input), 1);
    EXPECT_EQ(empty.GetRecordCount(), 0);
    int code = -1;
    // The set has to see the code to know that it must stop, so the same 0 must still be delivered
    // here; otherwise the next reader would miss the start of its entity.
    ASSERT_EQ(input->ReadGroupCode(code), 1);
    EXPECT_EQ(code, 0);
}

TEST(DxfRecordSet, a_value_out_of_range_fails_the_read_with_its_code) {
    DxfModel model;
    testing::internal::CaptureStderr();
    // Group 70 is an Int16, whose largest value is 32767, so 40000 cannot be held. The failure
    // climbs from the record through the entity to the model: the message with the code is printed
    // first, then the one with the entity name, and the read returns 0.
    EXPECT_EQ(ReadModel(model, EntitiesDxf("0|POINT|70|40000")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to read record data for groupcode: 70\nError reading entity: POINT.\n");
}

TEST(DxfRecordSet, set_record_appends_new_groups_and_refuses_layer_and_block_names) {
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|POINT|8|P|1000|a|0|INSERT|2|MARK")), 1);
    DxfEntity* point = Entities(model)->GetEntity(0);
    DxfValue value;
    value.string = "b";
    point->SetRecord(1000, value, 5, nullptr); // no sixth 1000: a new record at the end
    value.string = "c";
    point->SetRecord(1000, value); // the first one changes in place
    value.d = 3.5;
    point->SetRecord(10, value); // an own field
    value.i16 = 5;
    point->SetRecord(1070, value);
    // Own fields are written ahead of the kept records, whatever the order of the calls: 10 was
    // set after 1000 yet comes first, and 20 and 30 appear as zeros though they were neither read
    // nor set.
    EXPECT_EQ(EntityGroups(*point), Lines("0|POINT|8|P|10|3.50000000|20|0.00000000|30|0.00000000|"
                                          "1000|c|1000|b|1070|     5"));
    testing::internal::CaptureStderr();
    value.string = "OTHER";
    point->SetRecord(8, value);
    Entities(model)->GetEntity(1)->SetRecord(2, value);
    // The refusals show only as messages, so the names are read again below to prove that they
    // kept their old values.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot set layer name in setRecord()!\n"
                                                      "Cannot set block name for INSERT entities using setRecord()\n");
    EXPECT_STREQ(point->GetLayerName(), "P");
    EXPECT_STREQ(static_cast<DxfInsertEntity*>(Entities(model)->GetEntity(1))->GetBlockName(), "MARK");
}

TEST(DxfEntity, handle_pointers_and_markers_are_found_and_set_by_index_in_file_order) {
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|LINE|5|2F|330|1F|330|20|360|21|100|AcDbEntity|8|0|6|DASHED|"
                                           "100|AcDbLine|100|AcDbMore|1000|x")),
              1);
    DxfEntity* line = Entities(model)->GetEntity(0);
    struct Lookup {
        int code, index;
        const char* text; // null: not there
    };
    // The lookups of 100 pass over AcDbEntity: index 0 is AcDbLine, the first marker after it. The
    // two 330 pointers keep file order, and an index past the last one returns 0.
    const Lookup lookups[] = {{5, 0, "2F"},         {5, 1, nullptr},   {330, 0, "1F"},   {330, 1, "20"},
                              {330, 2, nullptr},    {360, 0, "21"},    {6, 0, "DASHED"}, {100, 0, "AcDbLine"},
                              {100, 1, "AcDbMore"}, {100, 2, nullptr}, {1000, 0, "x"}};
    DxfValue value;
    for (const Lookup& l : lookups) {
        value.string = nullptr;
        EXPECT_EQ(line->GetRecord(l.code, value, l.index), l.text != nullptr ? 1 : 0) << l.code << "/" << l.index;
        if (l.text != nullptr) {
            EXPECT_STREQ(value.string, l.text) << l.code << "/" << l.index;
        }
    }
    value.string = "2A";
    line->SetRecord(330, value, 0, nullptr); // the first pointer changes in place
    value.string = "2B";
    line->SetRecord(330, value, 7, nullptr); // no eighth: one more at the end
    value.string = "FF";
    line->SetRecord(5, value);
    // A marker appended as a record is written after the ones read.
    value.string = "AcDbLast";
    line->AppendRecord(DxfRecord::Create(100, value, nullptr), nullptr);
    // The input had no 102 groups; the writer adds them, {ACAD_REACTORS around the 330 pointers
    // and {ACAD_XDICTIONARY around the 360. The changed 2A keeps its place before 20, and 2B
    // follows at the end of the same group.
    EXPECT_EQ(EntityGroups(*line),
              Lines("0|LINE|5|FF|102|{ACAD_REACTORS|330|2A|330|20|330|2B|102|}|102|{ACAD_XDICTIONARY|360|21|102|}|"
                    "100|AcDbEntity|8|0|6|DASHED|100|AcDbLine|100|AcDbMore|100|AcDbLast|"
                    "10|0.00000000|20|0.00000000|30|0.00000000|11|0.00000000|21|0.00000000|31|0.00000000|1000|x"));
}

TEST(DxfEntity, many_and_long_kept_texts_come_back_whole) {
    // More than a read collects on the stack: forty reactors and a marker of 300 characters.
    std::string reactors, marker(300, 'M');
    // The handles run from 1000 to 1039, each different, so that a lost, doubled or swapped
    // pointer shows in the comparison.
    for (int i = 0; i < 40; ++i)
        reactors += "|330|" + std::to_string(1000 + i);
    const std::string output =
        RewrittenEntities("0|POINT|5|A0" + reactors + "|100|AcDbEntity|8|0|100|" + marker + "|10|1|20|2|30|3");
    EXPECT_EQ(output, Lines("0|POINT|5|A0|102|{ACAD_REACTORS" + reactors + "|102|}|100|AcDbEntity|8|0|100|" + marker +
                            "|10|1.00000000|20|2.00000000|30|3.00000000"));
}
