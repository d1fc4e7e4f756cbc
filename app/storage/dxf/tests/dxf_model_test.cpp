// The drawing model and its shared pieces: pool, name tables, arrays, layers, handles and the top level.
#include "app/storage/dxf/dxf_header_section.h"
#include "app/storage/dxf/dxf_memory_pool.h"
#include "app/storage/dxf/dxf_name_table.h"
#include "app/storage/dxf/dxf_record.h"
#include "app/storage/dxf/dxf_simple_entities.h"
#include "app/storage/dxf/tests/dxf_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace dxftest;

TEST(DxfMemoryPool, serves_small_requests_from_shared_blocks_and_large_ones_alone) {
    DxfMemoryPool pool;
    EXPECT_EQ(pool.SmallBlockCount(), 1);
    auto* a = static_cast<char*>(pool.Allocate(3, 1));
    auto* b = static_cast<char*>(pool.Allocate(8, 8));
    EXPECT_EQ(b - a, 8); // used 3 is raised to the next multiple of 8
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, reinterpret_cast<std::uintptr_t>(a) % 8);
    pool.Allocate(DxfMemoryPool::kSmallBlockSize - 100, 1); // above 32768: a block of its own
    EXPECT_EQ(pool.BigBlockCount(), 1);
    EXPECT_EQ(pool.SmallBlockCount(), 1);
    pool.Allocate(32768, 1);
    pool.Allocate(32768, 1); // does not fit the rest of the first block
    EXPECT_EQ(pool.SmallBlockCount(), 2);
    EXPECT_STREQ(pool.CopyString("layer"), "layer");
}

TEST(DxfNameTable, hashes_signed_bytes_and_keeps_stored_keys) {
    // h ^= c << s with s = 0, 5, 10, 15, 20, 1 (25 wraps to 1), bytes sign-extended.
    EXPECT_EQ(DxfNameTable::Hash(""), 0u);
    EXPECT_EQ(DxfNameTable::Hash("A"), 65u);
    EXPECT_EQ(DxfNameTable::Hash("AB"), 65u ^ (66u << 5));
    EXPECT_EQ(DxfNameTable::Hash("abcdef"), 97u ^ (98u << 5) ^ (99u << 10) ^ (100u << 15) ^ (101u << 20) ^ (102u << 1));
    EXPECT_EQ(DxfNameTable::Hash("\xe9"), 0xffffffe9u); // 'é' in the ANSI code page is negative as a signed byte
    DxfNameTable table(101);
    int one = 1, two = 2;
    bool added = false;
    const char* key = table.Enter("WALLS", &one, &added);
    EXPECT_TRUE(added);
    EXPECT_EQ(table.Enter("WALLS", &two, &added), key);
    EXPECT_FALSE(added);
    void* value = nullptr;
    EXPECT_TRUE(table.Find("WALLS", &value));
    EXPECT_EQ(value, &two);
    EXPECT_EQ(table.FindKey("walls"), nullptr); // case-sensitive
    // Names that share a bucket stay apart: with one bucket every name chains.
    DxfNameTable chained(1);
    chained.Enter("a", &one);
    chained.Enter("b", &two);
    EXPECT_TRUE(chained.Find("a", &value));
    EXPECT_EQ(value, &one);
}

TEST(DxfArray, grows_on_access_and_keeps_order_on_insert_and_remove) {
    DxfArray<int> array;
    EXPECT_EQ(array.Capacity(), 4);
    array[9] = 7; // beyond the capacity: doubled until it fits, count raised
    EXPECT_EQ(array.Capacity(), 16);
    EXPECT_EQ(array.Count(), 10);
    EXPECT_EQ(array.Get(9), 7);
    DxfArray<int> list(1);
    for (int v : {1, 2, 3})
        list.Append(v);
    list.InsertAt(1, 9);
    list.InsertAt(99, 5); // beyond the count: stays at the end
    list.RemoveAt(0);
    list.RemoveAt(-1);
    list.RemoveAt(99);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{9, 2, 3, 5}));
    list.ShrinkToFit();
    EXPECT_EQ(list.Capacity(), 4);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(DxfModel, layers_are_numbered_in_creation_order_and_default_to_layer_0) {
    DxfModel model;
    DxfLayerDef* walls = model.AddLayer("WALLS", 1, 0);
    DxfLayerDef* points = model.AddLayer("POINTS", 3, 4);
    EXPECT_EQ(walls->number, 1);
    EXPECT_EQ(points->number, 2);
    EXPECT_EQ(model.AddLayer("WALLS", 5, 9), walls);
    EXPECT_EQ(walls->colour, 1);
    EXPECT_EQ(model.FindLayer("POINTS"), points);
    EXPECT_EQ(model.GetLayer(1), points);
    DxfLineEntity line;
    EXPECT_STREQ(line.GetLayerName(), "0");
    line.SetLayer(walls);
    line.SetLayer(nullptr);
    EXPECT_EQ(line.GetLayer(), DxfDefaultLayer());
    EXPECT_EQ(DxfDefaultLayer()->colour, 7);
}

TEST(DxfModel, handles_set_the_next_handle_and_the_written_seed) {
    DxfModel model;
    ASSERT_EQ(ReadModel(model, Dxf("0|SECTION|2|HEADER|9|$HANDSEED|5|10|0|ENDSEC|"
                                   "0|SECTION|2|ENTITIES|0|LINE|5|1A|0|POINT|5|2F|0|POINT|5|zz|0|POINT|5|FFFFFFFF|"
                                   "0|ENDSEC|0|EOF")),
              1);
    EXPECT_EQ(model.GetLargestHandle(), 47);
    char buffer[16];
    EXPECT_STREQ(model.NewHandle(buffer), "30");
    std::string written = WriteModel(model);
    EXPECT_NE(written.find("$HANDSEED\n  5\n31\n"), std::string::npos);
    // Read again, the seed is the next free handle: writing again gives the same text.
    DxfModel again;
    ASSERT_EQ(ReadModel(again, written), 1);
    EXPECT_EQ(WriteModel(again), written);
    // Without a $HANDSEED nothing is added.
    DxfModel bare;
    ASSERT_EQ(ReadModel(bare, Dxf("0|SECTION|2|HEADER|9|$ACADVER|1|AC1009|0|ENDSEC|0|EOF")), 1);
    bare.RegisterHandle("2A");
    EXPECT_EQ(WriteModel(bare).find("HANDSEED"), std::string::npos);
}

TEST(DxfModel, top_level_structure) {
    DxfModel empty;
    ASSERT_EQ(ReadModel(empty, Dxf("0|EOF")), 1);
    EXPECT_EQ(empty.GetSectionCount(), 0);
    EXPECT_EQ(WriteModel(empty), "  0\nEOF\n");
    struct Case {
        const char* text;
        int result;
        int sections;
    };
    const Case cases[] = {
        {"0|SECTION|2|ENTITIES|0|ENDSEC", 0, 1},        // no EOF after the last section
        {"0|SECTION|2|ENTITIES|0|ENDSEC|0|JUNK", 0, 1}, // another string at the top level
        {"0|SECTION|8|ENTITIES|0|ENDSEC|0|EOF", 0, 0},  // the name must be group 2
        {"5|SECTION|0|EOF", 0, 0},                      // the top level holds only 0 and 999
        {"0|SECTION|2|CLASSES|0|CLASS|1|X|0|ENDSEC|0|EOF", 1, 1},
    };
    for (const Case& c : cases) {
        DxfModel model;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadModel(model, Dxf(c.text)), c.result) << c.text;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(model.GetSectionCount(), c.sections) << c.text;
    }
    // Only a file holding at least one byte opens.
    MemoryInput nothing("");
    EXPECT_FALSE(nothing.Opened());
}

TEST(DxfModel, unknown_sections_are_written_back_group_for_group) {
    const std::string classes =
        "0|SECTION|2|CLASSES|0|CLASS|1|ACDBDICTIONARYWDFLT|2|AcDbDictionaryWithDefault|3|ObjectDBX Classes|"
        "90|0|91|0|280|0|281|0|0|ENDSEC|0|SECTION|2|OBJECTS|0|DICTIONARY|5|C|330|0|100|AcDbDictionary|"
        "281|1|0|ENDSEC|0|EOF";
    DxfModel model;
    ASSERT_EQ(ReadModel(model, Dxf(classes)), 1);
    ASSERT_EQ(model.GetSectionCount(), 2);
    EXPECT_EQ(model.GetSection(0)->TypeId(), kDxfUnknownSectionType);
    EXPECT_STREQ(model.GetSection(1)->GetName(), "OBJECTS");
    EXPECT_EQ(Groups(WriteModel(model)),
              Lines("0|SECTION|2|CLASSES|0|CLASS|1|ACDBDICTIONARYWDFLT|2|AcDbDictionaryWithDefault|"
                    "3|ObjectDBX Classes|90|     0|91|     0|280|     0|281|     0|0|ENDSEC|0|SECTION|2|OBJECTS|"
                    "0|DICTIONARY|5|C|330|0|100|AcDbDictionary|281|     1|0|ENDSEC|0|EOF"));
}

TEST(DxfModel, binary_comments_before_the_first_section_survive) {
    std::string bytes = Bytes("AutoCAD Binary DXF\r\n\x1a\0") + Bytes("\xff\xe7\x03made by hand\0") +
                        Bytes("\0SECTION\0\x02"
                              "ENTITIES\0\0ENDSEC\0\0EOF\0");
    DxfModel model;
    ASSERT_EQ(ReadModel(model, bytes), 1);
    ASSERT_EQ(model.GetHeaderCommentCount(), 1);
    EXPECT_EQ(WriteModel(model), "999\nmade by hand\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    // An ASCII reader never hands comments out.
    DxfModel ascii;
    ASSERT_EQ(ReadModel(ascii, Dxf("999|a comment|0|EOF")), 1);
    EXPECT_EQ(ascii.GetHeaderCommentCount(), 0);
}

TEST(DxfModel, a_pooled_model_reads_and_writes_the_same_drawing) {
    DxfModel pooled(true), heap;
    ASSERT_NE(pooled.GetMemoryPool(), nullptr);
    ASSERT_EQ(ReadModel(pooled, Fixture("r2000.dxf")), 1);
    ASSERT_EQ(ReadModel(heap, Fixture("r2000.dxf")), 1);
    EXPECT_EQ(FirstDifference(WriteModel(pooled), WriteModel(heap)), "");
}
