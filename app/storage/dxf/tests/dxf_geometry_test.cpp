// The geometry each entity hands out.
#include "app/storage/dxf/tests/dxf_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace dxftest;

namespace {

// Holds copies of what ExtractGeometry gives, so a result stays valid after the model it came from
// is gone.
struct Geometry {
    DxfGeometryKind kind = kDxfGeometryNone;
    std::vector<DxfVector3> points;
    std::vector<std::int32_t> indices;
    DxfVector3 extrusion;
    // Starts at -1, so a thickness that was not filled in differs from a plain 0.
    double thickness = -1;
};

// Reads the groups as an ENTITIES section and takes the geometry of the first entity alone.
Geometry Extract(const std::string& groups, std::string* messages = nullptr) {
    DxfModel model;
    EXPECT_EQ(ReadModel(model, EntitiesDxf(groups)), 1) << groups;
    Geometry g;
    DxfArray<DxfVector3> points;
    DxfArray<std::int32_t> indices;
    points.Append({9, 9, 9}); // types that empty the arrays first drop this
    // The capture starts after the read, so messages holds what the extraction printed and nothing
    // from reading, such as a block that was not found.
    testing::internal::CaptureStderr();
    g.kind = Entities(model)->GetEntity(0)->ExtractGeometry(points, indices, g.extrusion, g.thickness);
    std::string err = testing::internal::GetCapturedStderr();
    if (messages != nullptr)
        *messages = err;
    g.points.assign(points.begin(), points.end());
    g.indices.assign(indices.begin(), indices.end());
    return g;
}

// Builds an m by n mesh, row by row: vertex i has its row i / n as x and its column i % n as y.
// The flags are added to 16, which marks the polyline as a mesh.
std::string Mesh(int m, int n, int flags) {
    std::string groups =
        "0|POLYLINE|66|1|70|" + std::to_string(16 | flags) + "|71|" + std::to_string(m) + "|72|" + std::to_string(n);
    for (int i = 0; i < m * n; ++i)
        groups += "|0|VERTEX|70|64|10|" + std::to_string(i / n) + "|20|" + std::to_string(i % n) + "|30|0";
    return groups + "|0|SEQEND";
}

} // namespace

TEST(DxfGeometry, kinds_and_point_counts_by_type) {
    struct Case {
        std::string groups;
        DxfGeometryKind kind;
        int points; // including a kept first point for the types that do not empty the arrays
    };
    const std::string vertex = "|0|VERTEX|10|1|20|2";
    // A CIRCLE has 16 steps and a closing point, 17 in all, after the kept one. An ARC empties the
    // arrays: 90 degrees give 7 points and a full turn 21. A closed LWPOLYLINE repeats its first
    // vertex, so 3 become 4. The 3DFACE has equal third and fourth corners and gives 3 points. The
    // types without geometry still empty the arrays.
    const Case cases[] = {
        {"0|POINT|10|1|20|2|30|3", kDxfGeometryPoints, 2},
        {"0|LINE|10|1|11|2", kDxfGeometryLines, 3},
        {"0|CIRCLE|40|1", kDxfGeometryLines, 1 + 17},
        {"0|CIRCLE|40|1|39|2", kDxfGeometryPolygons, 1 + 17},
        {"0|ARC|40|1|50|0|51|90", kDxfGeometryLines, 7},
        {"0|ARC|40|1|50|350|51|10", kDxfGeometryLines, 3},
        {"0|ARC|40|1|50|0|51|180", kDxfGeometryLines, 12},
        {"0|ARC|40|1|50|0|51|360", kDxfGeometryLines, 21},
        {"0|ARC|40|1|50|30|51|30", kDxfGeometryLines, 21}, // ends where it starts: a full circle
        {"0|ARC|40|1|50|0|51|1", kDxfGeometryLines, 2},
        {"0|TEXT|1|abc|40|1", kDxfGeometryLines, 1 + 5},
        {"0|LWPOLYLINE|90|3|70|1|10|0|20|0|10|1|20|0|10|1|20|1", kDxfGeometryLines, 1 + 4},
        {"0|3DFACE|10|0|11|1|12|2|13|2", kDxfGeometryPolygons, 3},
        {"0|POLYLINE|66|1|70|1" + vertex + vertex + vertex + vertex + "|0|SEQEND", kDxfGeometryLines, 5},
        {"0|POLYLINE|66|1|70|8" + vertex + vertex + "|0|SEQEND", kDxfGeometryLines, 2},
        {"0|POLYLINE|66|1|70|0" + vertex + "|0|SEQEND", kDxfGeometryNone, 0},
        {"0|SPLINE|72|0", kDxfGeometryNone, 0},
        {"0|ELLIPSE|40|1", kDxfGeometryNone, 0},
        {"0|INSERT|2|X", kDxfGeometryNone, 0},
        {"0|HATCH|2|SOLID", kDxfGeometryNone, 0},
    };
    for (const Case& c : cases) {
        Geometry g = Extract(c.groups);
        EXPECT_EQ(g.kind, c.kind) << c.groups;
        EXPECT_EQ(static_cast<int>(g.points.size()), c.points) << c.groups;
    }
}

TEST(DxfGeometry, curves_and_outlines_have_their_exact_points) {
    Geometry circle = Extract("0|CIRCLE|10|10|20|20|30|5|40|2");
    ASSERT_EQ(circle.points.size(), 18u);
    EXPECT_EQ(circle.points[1], (DxfVector3{12, 20, 5}));
    EXPECT_NEAR(circle.points[5].y, 22, 1e-12); // a quarter turn after four steps
    // The comparison is exact, so the closing point must not carry a rounding error from the last
    // step.
    EXPECT_EQ(circle.points[17], circle.points[1]);
    // The arc runs through 0 degrees, so its end counts as 370 and the three points lie at 350,
    // 360 and 370.
    Geometry arc = Extract("0|ARC|40|1|50|350|51|10");
    EXPECT_NEAR(arc.points[0].x, std::cos(350 * M_PI / 180), 1e-9);
    EXPECT_NEAR(arc.points[2].y, std::sin(370 * M_PI / 180), 1e-9);
    Geometry text = Extract("0|TEXT|1|Hello|10|1|20|2|30|3|40|2|41|0.5");
    ASSERT_EQ(text.points.size(), 6u);
    EXPECT_EQ(text.points[1], (DxfVector3{1, 2, 3}));
    // The width is 5 x 2 x 0.82 x 0.5 = 4.1, and the text starts at x = 1.
    EXPECT_NEAR(text.points[2].x, 5.1, 1e-12);
    EXPECT_EQ(text.points[4], (DxfVector3{1, 4, 0}));
    Geometry solid = Extract("0|SOLID|10|0|20|0|11|1|21|0|12|0|22|1|13|1|23|1|39|2|210|0|220|0|230|-1");
    // A SOLID stores its last two corners crosswise. They are swapped here so that the points run
    // around the outline; the 3DFACE below has the same corners and keeps the file's order.
    EXPECT_EQ(solid.points, (std::vector<DxfVector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(solid.thickness, 2);
    EXPECT_EQ(solid.extrusion, (DxfVector3{0, 0, -1}));
    Geometry face = Extract("0|3DFACE|10|0|20|0|11|1|21|0|12|0|22|1|13|1|23|1");
    EXPECT_EQ(face.points, (std::vector<DxfVector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    Geometry point = Extract("0|POINT|10|1|39|3");
    EXPECT_EQ(point.thickness, 3);
}

TEST(DxfGeometry, meshes_give_quads_closed_where_their_flags_say) {
    Geometry open = Extract(Mesh(3, 4, 0));
    EXPECT_EQ(open.kind, kDxfGeometryPolygons);
    EXPECT_EQ(open.points.size(), 12u);
    // An open mesh has (3 - 1) x (4 - 1) = 6 quads, each with four indices and a -1 as its end.
    // The first quad is 0, 1, 5, 4, because the next row starts 4 vertices later.
    ASSERT_EQ(open.indices.size(), 6u * 5);
    EXPECT_EQ(std::vector<std::int32_t>(open.indices.begin(), open.indices.begin() + 5),
              (std::vector<std::int32_t>{0, 1, 5, 4, -1}));
    Geometry closedM = Extract(Mesh(3, 4, 1));
    // Closing the rows gives 3 x 3 = 9 quads; closing both directions, as below, gives 3 x 4 = 12.
    ASSERT_EQ(closedM.indices.size(), 9u * 5);
    // The last row of quads connects back to row 0.
    EXPECT_EQ(std::vector<std::int32_t>(closedM.indices.end() - 5, closedM.indices.end()),
              (std::vector<std::int32_t>{10, 11, 3, 2, -1}));
    Geometry closedBoth = Extract(Mesh(3, 4, 1 | 32));
    EXPECT_EQ(closedBoth.indices.size(), 12u * 5);
    // A mesh whose counts cannot be repaired gives nothing, with both lines on stderr.
    std::string messages;
    // The first match of the searched text is in the header, ahead of the vertices. The changed
    // count asks for 3 x 5 = 15 vertices where there are 12.
    Geometry broken = Extract(Mesh(3, 4, 0).replace(Mesh(3, 4, 0).find("|72|4"), 5, "|72|5"), &messages);
    EXPECT_EQ(broken.kind, kDxfGeometryNone);
    EXPECT_TRUE(broken.points.empty());
    EXPECT_EQ(messages, "vertices and faces do no add up: 3 * 5 + 0 * 0 != 12.\npolyline: 16 0\n");
    // One row too many in the count is repaired.
    Geometry repaired = Extract(Mesh(3, 4, 0).replace(Mesh(3, 4, 0).find("|71|3"), 5, "|71|4"));
    // A count of 4 rows asks for 16 vertices; with 12 held, the mesh falls back to 3 rows and its
    // 6 quads.
    EXPECT_EQ(repaired.indices.size(), 6u * 5);
}

TEST(DxfGeometry, polyface_indices_drop_the_invisible_edge_signs) {
    std::string groups = "0|POLYLINE|66|1|70|64";
    for (int i = 0; i < 5; ++i)
        groups += "|0|VERTEX|70|192|10|" + std::to_string(i) + "|20|0|30|0";
    groups += "|0|VERTEX|70|128|71|1|72|2|73|3|74|4|0|VERTEX|70|128|71|-3|72|4|73|5|0|SEQEND";
    Geometry g = Extract(groups);
    EXPECT_EQ(g.kind, kDxfGeometryPolygons);
    EXPECT_EQ(g.points.size(), 5u);
    // The file counts vertices from 1 and the result from 0, so -3, 4, 5 becomes 2, 3, 4. That
    // face has no fourth index, and its -1 follows after three.
    EXPECT_EQ(g.indices, (std::vector<std::int32_t>{0, 1, 2, 3, -1, 2, 3, 4, -1}));
    // Coordinates without a face give no geometry, and the array is emptied as well.
    Geometry noFaces = Extract("0|POLYLINE|66|1|70|64|0|VERTEX|70|192|0|SEQEND");
    EXPECT_EQ(noFaces.kind, kDxfGeometryNone);
    EXPECT_TRUE(noFaces.points.empty());
}
