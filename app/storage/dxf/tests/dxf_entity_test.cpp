// Entities: the common groups and their output order, the simple types, TEXT and LWPOLYLINE.
#include "app/storage/dxf/dxf_lwpolyline_entity.h"
#include "app/storage/dxf/dxf_spline_entity.h"
#include "app/storage/dxf/dxf_text_entity.h"
#include "app/storage/dxf/tests/dxf_test_support.h"
#include "platform/text/format.h"

#include <gtest/gtest.h>

using namespace dxftest;

namespace {
// The line from 0,0,0 to 1,2,3 in the written form, shared by the expected outputs of the LINE
// cases.
const char kLineEnd[] = "10|0.00000000|20|0.00000000|30|0.00000000|11|1.00000000|21|2.00000000|31|3.00000000";
}

// Each case is read and written once. The order of the output comes from the writer and not from
// the input.
TEST(DxfEntity, common_groups_come_back_in_the_fixed_order) {
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const std::string end = kLineEnd;
    // Some cases show what the writer adds or drops. A bare 330 comes back inside an ACAD_REACTORS
    // bracket, colour 256 is left out, and a missing layer is written as 0. Group 6 goes before 62
    // even when it was read after it. An ELLIPSE without 41 and 42 gets 0 and a full turn,
    // 6.28318531, and a SOLID writes zeros for the corners it was not given.
    const Case cases[] = {
        {"R12 line", "0|LINE|8|0|10|0|20|0|30|0|11|1|21|2|31|3", "0|LINE|8|0|" + end},
        {"R2000 line", "0|LINE|5|2F|330|1F|100|AcDbEntity|8|WALLS|100|AcDbLine|10|0|20|0|30|0|11|1|21|2|31|3",
         "0|LINE|5|2F|102|{ACAD_REACTORS|330|1F|102|}|100|AcDbEntity|8|WALLS|100|AcDbLine|" + end},
        // Every reactor and dictionary pointer stays inside its bracket.
        {"two reactors",
         "0|LINE|5|A|102|{ACAD_REACTORS|330|1F|330|20|102|}|102|{ACAD_XDICTIONARY|360|21|360|22|"
         "102|}|8|0|10|0|20|0|30|0|11|1|21|2|31|3",
         "0|LINE|5|A|102|{ACAD_REACTORS|330|1F|330|20|102|}|102|{ACAD_XDICTIONARY|360|21|360|22|102|}|8|0|" + end},
        // 67 keeps its value: 0 stays in model space.
        {"paper space", "0|LINE|67|0|8|0|62|1|6|DASHED|10|0|20|0|30|0|11|1|21|2|31|3",
         "0|LINE|67|     0|8|0|6|DASHED|62|     1|" + end},
        {"colour by layer", "0|LINE|62|256|10|0|20|0|30|0|11|1|21|2|31|3", "0|LINE|8|0|" + end},
        {"hatch", "0|HATCH|5|B|100|AcDbEntity|8|H|100|AcDbHatch|10|0|20|0|30|0|2|SOLID|70|1|1001|APP|1070|3",
         "0|HATCH|5|B|100|AcDbEntity|8|H|100|AcDbHatch|10|0.00000000|20|0.00000000|30|0.00000000|2|SOLID|"
         "70|     1|1001|APP|1070|     3"},
        // An entity held as records keeps each subclass marker before its own groups.
        {"attrib", "0|ATTRIB|5|C|100|AcDbEntity|8|0|100|AcDbText|10|0|1|P1|100|AcDbAttribute|2|NAME|70|0",
         "0|ATTRIB|5|C|100|AcDbEntity|8|0|100|AcDbText|10|0.00000000|1|P1|100|AcDbAttribute|2|NAME|70|     0"},
        {"circle", "0|CIRCLE|8|0|10|1|20|2|30|3|40|4|39|2|210|0|220|1|230|0",
         "0|CIRCLE|8|0|10|1.00000000|20|2.00000000|30|3.00000000|40|4.00000000|39|2.00000000|210|0.00000000|"
         "220|1.00000000|230|0.00000000"},
        {"arc", "0|ARC|8|0|100|AcDbCircle|10|1|20|2|30|0|40|4|100|AcDbArc|50|10|51|20",
         // Any subclass marker brings the entity marker; the ARC writes its own after the radius.
         "0|ARC|100|AcDbEntity|8|0|100|AcDbCircle|10|1.00000000|20|2.00000000|30|0.00000000|40|4.00000000|"
         "100|AcDbArc|50|10.00000000|51|20.00000000"},
        {"ellipse", "0|ELLIPSE|8|0|10|1|20|2|30|0|11|3|21|0|31|0|40|0.5",
         "0|ELLIPSE|8|0|10|1.00000000|20|2.00000000|30|0.00000000|11|3.00000000|21|0.00000000|31|0.00000000|"
         "40|0.50000000|41|0.00000000|42|6.28318531"},
        {"3dface", "0|3DFACE|8|0|10|0|20|0|30|0|11|1|21|0|31|0|12|1|22|1|32|0|13|0|23|1|33|0|70|3",
         "0|3DFACE|8|0|10|0.00000000|20|0.00000000|30|0.00000000|11|1.00000000|21|0.00000000|31|0.00000000|"
         "12|1.00000000|22|1.00000000|32|0.00000000|13|0.00000000|23|1.00000000|33|0.00000000|70|     3"},
        {"solid", "0|SOLID|8|0|39|1|10|0|20|0|30|0",
         "0|SOLID|8|0|10|0.00000000|20|0.00000000|30|0.00000000|11|0.00000000|21|0.00000000|31|0.00000000|"
         "12|0.00000000|22|0.00000000|32|0.00000000|13|0.00000000|23|0.00000000|33|0.00000000|39|1.00000000"},
    };
    // FirstDifference gives an empty string when both texts agree, so a failure shows the first
    // line that differs.
    for (const Case& c : cases)
        EXPECT_EQ(FirstDifference(RewrittenEntities(c.input), Lines(c.output)), "") << c.name;
}

TEST(DxfEntity, layer_and_colour_are_fields_of_the_entity) {
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|POINT|8|SURVEY|62|3|0|POINT|8|SURVEY|0|POINT|8|  SURVEY")), 1);
    DxfEntity* first = Entities(model)->GetEntity(0);
    // Equal layer names lead to one shared layer object, so comparing pointers is enough to tell
    // layers apart.
    EXPECT_EQ(first->GetLayer(), Entities(model)->GetEntity(1)->GetLayer());
    // Leading blanks make another layer, as for every other reader.
    EXPECT_NE(first->GetLayer(), Entities(model)->GetEntity(2)->GetLayer());
    EXPECT_EQ(first->GetLayer()->colour, 7); // a layer the table lacks gets colour 7
    DxfValue value;
    // Groups 8 and 62 can be asked for like records, but the answers come from fields: the record
    // count checked at the end is 0. The colour arrives in the 16-bit member of the union.
    ASSERT_EQ(first->GetRecord(8, value), 1);
    EXPECT_STREQ(value.string, "SURVEY");
    ASSERT_EQ(first->GetRecord(62, value), 1);
    EXPECT_EQ(value.i16, 3);
    EXPECT_EQ(first->GetRecordCount(), 0);
}

TEST(DxfTextEntity, derives_its_width_and_writes_its_own_markers) {
    DxfModel model;
    // The first TEXT gives its string before the height and the second gives it after, so the
    // width must come out right in either order.
    ASSERT_EQ(ReadModel(model, EntitiesDxf("0|TEXT|8|0|1|Hello|40|2|41|0.5|0|TEXT|8|0|40|2|1|abc|0|TEXT|1|x")), 1);
    auto* text = static_cast<DxfTextEntity*>(Entities(model)->GetEntity(0));
    EXPECT_DOUBLE_EQ(text->GetWidth(), 4.1); // 5 x 2 x 0.82 x 0.5
    // Without group 41 the factor counts as 1: 3 characters x 2 x 0.82 = 4.92.
    EXPECT_DOUBLE_EQ(static_cast<DxfTextEntity*>(Entities(model)->GetEntity(1))->GetWidth(), 3 * 2 * 0.82);
    auto* noFactor = static_cast<DxfTextEntity*>(Entities(model)->GetEntity(2));
    DxfValue value;
    // A result of 0 means that the entity does not hold the group; the default factor is not
    // reported as if it had been read.
    EXPECT_EQ(noFactor->GetRecord(41, value), 0);
    // The height is set directly, before SetText. Four characters at height 1 then give a width of
    // 3.28.
    noFactor->height = 1;
    noFactor->SetText("four");
    EXPECT_DOUBLE_EQ(noFactor->GetWidth(), 4 * 0.82);
    // The input had no subclass markers, yet AcDbText is written twice, before the string and at
    // the end. These markers are the TEXT's own and bring no AcDbEntity with them, unlike markers
    // that were read.
    EXPECT_EQ(EntityGroups(*text), Lines("0|TEXT|8|0|100|AcDbText|1|Hello|10|0.00000000|20|0.00000000|"
                                         "30|0.00000000|40|2.00000000|41|0.50000000|100|AcDbText"));
}

TEST(DxfLwPolylineEntity, vertices_fill_by_slot_within_their_count) {
    // A group 10 starts the next vertex, and the groups after it fill that vertex. So 40 and 42
    // belong to the first vertex and 41 to the third, and the rewrite prints these values just
    // where they were given.
    std::string messages;
    EXPECT_EQ(FirstDifference(RewrittenEntities("0|LWPOLYLINE|8|0|90|3|70|1|10|0|20|0|40|0.5|42|1|10|2|20|0|10|2|"
                                                "20|2|41|0.25",
                                                &messages),
                              Lines("0|LWPOLYLINE|8|0|90|     3|70|     1|10|0.00000000|20|0.00000000|"
                                    "40|0.50000000|42|1.00000000|10|2.00000000|20|0.00000000|10|2.00000000|"
                                    "20|2.00000000|41|0.25000000")),
              "");
    EXPECT_EQ(messages, "");
    struct Case {
        const char* groups;
        const char* message;
        int vertices;
    };
    // With a count of 0, the 10 and the 20 are refused one by one, hence two messages. With a
    // count of 1, the second 10 is refused and the vertex already held stays.
    const Case cases[] = {
        {"90|0|10|1|20|1",
         "LWPOLYLINE shouldn't have any vertices, but still found one!\n"
         "LWPOLYLINE shouldn't have any vertices, but still found one!\n",
         0},
        {"90|1|10|1|20|1|10|2", "too many vertices in LWPOLYLINE!\n", 1},
        {"90|1|43|0.5|10|1|40|0.1", "illegal data found in LWPOLYLINE.\n", 1},
        // A count again after the vertices, or one larger than they are: the vertices held count.
        {"90|2|10|1|20|1|10|2|20|2|90|100000", "", 2},
        {"90|5|10|1|20|1|10|2|20|2", "", 2},
    };
    for (const Case& c : cases) {
        DxfModel model;
        testing::internal::CaptureStderr();
        // Bad vertex data is reported on stderr but does not fail the read, so the result is still
        // 1.
        ASSERT_EQ(ReadModel(model, EntitiesDxf(std::string("0|LWPOLYLINE|") + c.groups)), 1) << c.groups;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.groups;
        DxfArray<DxfVector3> points;
        DxfArray<std::int32_t> indices;
        DxfVector3 extrusion;
        double thickness;
        Entities(model)->GetEntity(0)->ExtractGeometry(points, indices, extrusion, thickness);
        // The arrays start empty and no case sets the closed flag, which would add a point, so the
        // number of points equals the number of vertices.
        EXPECT_EQ(points.Count(), c.vertices) << c.groups;
        // What is written reads again with the same vertices under a count that says so.
        const std::string written = WriteModel(model);
        // The count is padded to six characters, so two vertices appear as five blanks and a 2. In
        // the last case this replaces the 5 that was read.
        EXPECT_NE(written.find(" 90\n" + text::Format("%6d", c.vertices) + "\n"), std::string::npos) << c.groups;
        DxfModel again;
        ASSERT_EQ(ReadModel(again, written), 1) << c.groups;
        EXPECT_EQ(static_cast<DxfLwPolylineEntity*>(Entities(again)->GetEntity(0))->GetVertexCount(), c.vertices);
    }
}

TEST(DxfLwPolylineEntity, counts_beyond_16_bits_and_beyond_the_file) {
    // 40,000 vertices: the count goes out as the 32-bit value it is.
    std::string groups = "0|LWPOLYLINE|90|40000";
    // The x of a vertex is its index, so the last one must read back as 39999. A count of 40000
    // does not fit a signed 16-bit value, whose largest is 32767.
    for (int i = 0; i < 40000; ++i)
        groups += "|10|" + std::to_string(i) + "|20|1";
    DxfModel model;
    ASSERT_EQ(ReadModel(model, EntitiesDxf(groups)), 1);
    std::string written = WriteModel(model);
    EXPECT_NE(written.find(" 90\n 40000\n"), std::string::npos);
    DxfModel again;
    ASSERT_EQ(ReadModel(again, written), 1);
    EXPECT_EQ(static_cast<DxfLwPolylineEntity*>(Entities(again)->GetEntity(0))->GetVertexValue(0, 39999), 39999);
    // A count far beyond what the file could hold sizes nothing beyond the file.
    DxfModel hostile;
    ASSERT_EQ(ReadModel(hostile, EntitiesDxf("0|LWPOLYLINE|90|2000000000|10|1|20|2")), 1);
    auto* line = static_cast<DxfLwPolylineEntity*>(Entities(hostile)->GetEntity(0));
    // The input holds a single vertex. The limit of 100 is loose on purpose of the check: it rules
    // out a size taken from the count without fixing the exact number.
    EXPECT_LE(line->GetVertexCount(), 100);
}

TEST(DxfSplineEntity, lists_are_sized_by_their_counts) {
    // The lists hold one item more than their counts allow: nine knots against 8 in group 72, and
    // five control points against 4 in group 73. The ninth knot, 9, and the point 5,5,5 must be
    // dropped.
    const std::string input = "0|SPLINE|8|0|100|AcDbSpline|210|0|220|0|230|1|70|8|71|3|72|8|73|4|74|0|42|1e-10|"
                              "43|1e-10|40|0|40|0|40|0|40|0|40|1|40|1|40|1|40|1|40|9|"
                              "10|0|20|0|30|0|10|1|20|2|30|0|10|3|20|3|30|0|10|4|20|0|30|0|10|5|20|5|30|5";
    // The tolerances of 1e-10 print as zero, because doubles are written with eight decimals.
    const std::string output =
        "0|SPLINE|100|AcDbEntity|8|0|100|AcDbSpline|210|0.00000000|220|0.00000000|230|1.00000000|"
        "70|     8|71|     3|72|     8|73|     4|74|     0|42|0.00000000|43|0.00000000|"
        "40|0.00000000|40|0.00000000|40|0.00000000|40|0.00000000|"
        "40|1.00000000|40|1.00000000|40|1.00000000|40|1.00000000|"
        "10|0.00000000|20|0.00000000|30|0.00000000|10|1.00000000|20|2.00000000|"
        "30|0.00000000|10|3.00000000|20|3.00000000|30|0.00000000|10|4.00000000|"
        "20|0.00000000|30|0.00000000";
    EXPECT_EQ(FirstDifference(RewrittenEntities(input), Lines(output)), "");
}
