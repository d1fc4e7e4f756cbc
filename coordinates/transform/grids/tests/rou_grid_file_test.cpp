/*
 * Builds small binary grids in memory, writes them as device files and checks what RouGridFile
 * interpolates from them, then checks Helmert2D on plain numbers. The surface that fills a grid's
 * nodes also gives the expected result between them, so no reference data is needed. A grid is
 * opened before it is queried; a query returns 1 or 0 and leaves its result in the object for the
 * getters.
 */
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/rou_grid_file.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Surface = std::function<double(double x, double y)>;

// A grid over x 100..108 (dx 1) and y 50..56 (dy 0.5) whose nodes hold the surfaces.
std::string RouGrid(const std::vector<Surface>& surfaces) {
    grid_test::Bytes b;
    // The loops below must match this header: 100 to 108 at step 1 gives 9 columns, 50 to 56 at
    // step 0.5 gives 13 rows.
    b.Double(100).Double(108).Double(50).Double(56).Double(1).Double(0.5);
    // Rows run from the lowest y up, x varies fastest and a node's surfaces lie side by side, so
    // (103, 52) is node 4 * 9 + 3 = 39.
    for (int r = 0; r <= 12; ++r)
        for (int c = 0; c <= 8; ++c)
            for (const Surface& s : surfaces)
                b.Double(s(100.0 + c, 50.0 + 0.5 * r));
    return b.str();
}

const Surface kQuadratic = [](double x, double y) {
    const double u = x - 100.0, v = y - 50.0;
    return 1.0 + 2.0 * u + 3.0 * v + 0.5 * u * u - 0.25 * u * v + 0.1 * v * v;
};
const Surface kOtherQuadratic = [](double x, double y) { return -4.0 + 0.3 * (x - 104.0) * (y - 53.0) - 0.02 * x * x; };

TEST(RouGridFile, interpolates_quadratic_surfaces_exactly) {
    krav_test::WriteDeviceFile("rou/value.grd", RouGrid({kQuadratic}));
    krav_test::WriteDeviceFile("rou/shift.grd", RouGrid({kQuadratic, kOtherQuadratic}));
    RouGridFile values, shifts;
    // The name differs in case from the file written above, and must still open it.
    ASSERT_EQ(values.Open(L"\\rou\\VALUE.GRD"), 1);
    ASSERT_EQ(shifts.Open(L"\\rou\\shift.grd"), 1);
    const double points[][2] = {{103.0, 52.0}, {101.37, 50.61}, {106.99, 55.49}, {104.5, 53.25}, {102.001, 54.7}};
    for (const auto& p : points) {
        // InterpolateValue takes y before x, InterpolateShift x before y.
        ASSERT_EQ(values.InterpolateValue(p[1], p[0]), 1) << p[0] << " " << p[1];
        EXPECT_NEAR(values.GetValue(), kQuadratic(p[0], p[1]), 1e-12) << p[0] << " " << p[1];
        ASSERT_EQ(shifts.InterpolateShift(p[0], p[1]), 1);
        EXPECT_NEAR(shifts.GetShiftX(), kQuadratic(p[0], p[1]), 1e-12);
        EXPECT_NEAR(shifts.GetShiftY(), kOtherQuadratic(p[0], p[1]), 1e-12);
    }
}

TEST(RouGridFile, refuses_points_within_a_cell_of_the_border_and_nodes_without_data) {
    krav_test::WriteDeviceFile("rou/value.grd", RouGrid({kQuadratic}));
    RouGridFile grid;
    ASSERT_EQ(grid.Open(L"\\rou\\value.grd"), 1);
    const struct {
        double x, y;
        int found;
    } border[] = {{101.0, 53.0, 0}, {101.0000001, 53.0, 1}, {107.0, 53.0, 0},
                  {104.0, 50.5, 0}, {104.0, 55.4999, 1},    {99.0, 53.0, 0}};
    for (const auto& b : border) {
        EXPECT_EQ(grid.InterpolateValue(b.y, b.x), b.found) << b.x << " " << b.y;
        if (!b.found) {
            // A refusal must also clear the value the accepted point before it left behind.
            EXPECT_EQ(grid.GetValue(), 0.0);
        }
    }
    for (const double mark : {999.4, 998.9, -999.2, double(NAN), double(INFINITY), -double(INFINITY)}) {
        krav_test::WriteDeviceFile(
            "rou/marked.grd", RouGrid({[mark](double x, double y) { return x == 105.0 && y == 53.5 ? mark : 1.0; }}));
        RouGridFile marked;
        ASSERT_EQ(marked.Open(L"\\rou\\marked.grd"), 1);
        // The marked node is a corner of this point's cell (104 to 105, 53 to 53.5). 999.4 and the
        // non-finite marks count as no data, while 998.9 and -999.2 are ordinary values.
        EXPECT_EQ(marked.InterpolateValue(53.2, 104.3), mark == 999.4 || !std::isfinite(mark) ? 0 : 1) << mark;
        EXPECT_EQ(marked.InterpolateValue(51.2, 102.3), 1) << mark; // the mark is outside this stencil
    }
    // Nodes so large that the patch overflows give no value.
    krav_test::WriteDeviceFile("rou/huge.grd", RouGrid({[](double x, double) { return x == 104.0 ? -1e308 : 1e308; },
                                                        [](double, double) { return 0.0; }}));
    RouGridFile huge;
    ASSERT_EQ(huge.Open(L"\\rou\\huge.grd"), 1);
    // Neighbouring nodes differ by 2e308, beyond the largest double of about 1.8e308.
    EXPECT_EQ(huge.InterpolateValue(53.2, 104.3), 0);
    EXPECT_EQ(huge.GetValue(), 0.0);
    EXPECT_EQ(huge.InterpolateShift(104.3, 53.2), 0);
    // A file that ends inside its nodes: the reads beyond its data fail, nothing is read past it.
    const std::string full = RouGrid({kQuadratic});
    // Dropping 20 of the 117 nodes leaves 97: rows up to y = 54.5 whole, and y = 55 only as far as
    // x = 106. Open still succeeds, but the cell around (106.3, 55.2) lacks corners.
    krav_test::WriteDeviceFile("rou/short.grd", full.substr(0, full.size() - 8 * 20));
    RouGridFile shortGrid;
    ASSERT_EQ(shortGrid.Open(L"\\rou\\short.grd"), 1);
    EXPECT_EQ(shortGrid.InterpolateValue(51.2, 102.3), 1);
    EXPECT_EQ(shortGrid.InterpolateValue(55.2, 106.3), 0);
    RouGridFile missing;
    EXPECT_EQ(missing.Open(L"\\rou\\none.grd"), 0);
    EXPECT_EQ(missing.InterpolateShift(104.0, 53.0), 0);
}

TEST(Helmert2D, scales_rotates_and_translates_the_plane) {
    const struct {
        double tx, ty, ppm, arcSeconds, x, y, ex, ey;
    } cases[] = {
        {10, -20, 0, 0, 1000, 2000, 1010, 1980},
        {0, 0, 1e6, 0, 1000, 2000, 2000, 4000},            // scale 2
        {5, 5, 0, 324000, 1000, 2000, 5 - 2000, 5 + 1000}, // a quarter turn
    };
    for (const auto& c : cases) {
        Helmert2D helmert(c.tx, c.ty, c.ppm, c.arcSeconds);
        // Transform returns the new x; y comes only from GetY. A positive angle turns
        // counterclockwise: 324000 arc seconds are 90 degrees, taking (1000, 2000) to (-2000,
        // 1000) before the translation is added.
        EXPECT_NEAR(helmert.Transform(c.x, c.y), c.ex, 1e-6);
        EXPECT_NEAR(helmert.GetX(), c.ex, 1e-6);
        EXPECT_NEAR(helmert.GetY(), c.ey, 1e-6);
    }
}

} // namespace
