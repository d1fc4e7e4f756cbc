#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/gr3df97a_shift.h"
#include "coordinates/transform/grids/tests/grid_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A 3 x 4 grid over latitudes 40..42 and longitudes 0..3 degrees; node (row, column) holds
// TX = 1000 (row + 1) + column mm, TY = -TX, TZ = 10 column.
std::string SmallGrid(int rows = 3, int columns = 4) {
    grid_test::Bytes b;
    std::string bytes = std::string(1, '\1') + static_cast<char>(100) + std::string(77, '\0');
    b.Double(40 * kDegree).Double(42 * kDegree).UInt16(static_cast<std::uint16_t>(rows));
    b.Double(0).Double(3 * kDegree).UInt16(static_cast<std::uint16_t>(columns)).Zeros(4);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            b.Int32(1000 * (r + 1) + c).Int32(-(1000 * (r + 1) + c)).Int32(10 * c);
    return bytes + b.str() + '\0'; // the layout's closing byte
}

TEST(CKRAVGR3D97AGridFile, refuses_files_that_are_not_the_exact_layout) {
    const std::string good = SmallGrid();
    std::string badMark = good;
    badMark[1] = 99;
    std::string oneRow = SmallGrid(1, 4);
    const struct {
        const char* name;
        std::string bytes;
        int loads;
    } cases[] = {
        {"good", good, 1},
        {"one byte short", good.substr(0, good.size() - 1), 0},
        {"one byte long", good + '\0', 0},
        {"wrong mark", badMark, 0},
        {"a single row", oneRow, 0},
        {"header only", good.substr(0, 118), 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        krav_test::WriteDeviceFile("g3/grid.bin", c.bytes);
        CKRAVGR3D97AGridFile grid;
        EXPECT_EQ(grid.Load(L"\\g3\\grid.bin"), c.loads) << c.name;
    }
    CKRAVGR3D97AGridFile missing;
    EXPECT_EQ(missing.Load(L"\\g3\\none.bin"), 0);
}

TEST(CKRAVGR3D97AGridFile, interpolates_rows_from_the_north_and_is_open_at_the_far_edges) {
    krav_test::WriteDeviceFile("g3/grid.bin", SmallGrid());
    CKRAVGR3D97AGridFile grid;
    ASSERT_EQ(grid.Load(L"\\g3\\grid.bin"), 1);
    double tx, ty, tz;
    // The south-west node is file row 2 (rows run from the north).
    ASSERT_EQ(grid.Interpolate(40 * kDegree, 0.0, tx, ty, tz), 1);
    EXPECT_NEAR(tx, 3.0, 1e-12);
    EXPECT_NEAR(ty, -3.0, 1e-12);
    EXPECT_NEAR(tz, 0.0, 1e-12);
    // Halfway between rows 2 and 1 and columns 1 and 2.
    ASSERT_EQ(grid.Interpolate(40.5 * kDegree, 1.5 * kDegree, tx, ty, tz), 1);
    EXPECT_NEAR(tx, 2.5015, 1e-9);
    EXPECT_NEAR(tz, 0.015, 1e-12);
    EXPECT_EQ(grid.Interpolate(42 * kDegree, 1.0 * kDegree, tx, ty, tz), 0);
    EXPECT_EQ(grid.Interpolate(41 * kDegree, 3 * kDegree, tx, ty, tz), 0);
    EXPECT_EQ(grid.Interpolate(39.9 * kDegree, 1 * kDegree, tx, ty, tz), 0);
}

TEST(CKRAVGridFile, reloads_its_window_around_a_node_outside_it) {
    // 7 x 7 nodes of 4 bytes holding their own index; a window of 3.
    grid_test::Bytes b;
    b.Zeros(10);
    for (int k = 0; k < 49; ++k)
        b.Int32(k);
    krav_test::WriteDeviceFile("g3/nodes.bin", b.str());
    CKRAVGridFile grid(4, 3);
    ASSERT_EQ(grid.Open(L"\\g3\\nodes.bin", 7, 7, 10), 1);
    std::int32_t v = 0;
    ASSERT_EQ(grid.GetNode(0, 0, &v), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(grid.WindowFirstRow(), 0);
    ASSERT_EQ(grid.GetNode(2, 2, &v), 1); // still inside the first window
    EXPECT_EQ(v, 16);
    EXPECT_EQ(grid.WindowFirstColumn(), 0);
    ASSERT_EQ(grid.GetNode(3, 5, &v), 1); // outside: a window around (3, 5), kept inside the grid
    EXPECT_EQ(v, 26);
    EXPECT_EQ(grid.WindowFirstRow(), 2);
    EXPECT_EQ(grid.WindowFirstColumn(), 4);
    EXPECT_EQ(grid.GetNode(7, 0, &v), 0);
    EXPECT_EQ(grid.GetNode(0, -1, &v), 0);
    // A file shorter than the nodes it claims: the window cannot be read, never read beyond.
    krav_test::WriteDeviceFile("g3/short.bin", b.str().substr(0, 100));
    CKRAVGridFile shortGrid(4, 3);
    ASSERT_EQ(shortGrid.Open(L"\\g3\\short.bin", 7, 7, 10), 1);
    EXPECT_EQ(shortGrid.GetNode(6, 6, &v), 0);
}

TEST(GR3DF97AShift, agrees_with_proj_on_the_published_grid_both_ways) {
    krav_test::WriteDeviceFile("g3/gr3df97a.bin", grid_test::TestData("gr3df97a.bin"));
    GR3DF97AShift shift;
    ASSERT_EQ(shift.Open(L"\\g3\\gr3df97a.bin"), 1);
    const auto rows = grid_test::TestRows("gr3df97a_peer.txt");
    ASSERT_GE(rows.size(), 5u);
    for (const auto& r : rows) {
        double x, y, z;
        ASSERT_EQ(shift.WGS84ToLocal(r[0], r[1], r[2], x, y, z), 1);
        // The GeoTIFF holds the millimetre values as floats: they agree to a few hundredths of a mm.
        EXPECT_NEAR(x, r[3], 1e-4);
        EXPECT_NEAR(y, r[4], 1e-4);
        EXPECT_NEAR(z, r[5], 1e-4);
        ASSERT_EQ(shift.LocalToWGS84(r[0], r[1], r[2], x, y, z), 1);
        EXPECT_NEAR(x, r[6], 1e-4);
        EXPECT_NEAR(y, r[7], 1e-4);
        EXPECT_NEAR(z, r[8], 1e-4);
    }
    double x, y, z;
    // New York is far outside the grid.
    EXPECT_EQ(shift.WGS84ToLocal(1334000.0, -4654000.0, 4138000.0, x, y, z), 0);
}

TEST(Gr3df97aGeodetic, puts_a_point_of_the_equator_plane_at_latitude_zero) {
    double latitude, longitude, height;
    krav::Gr3df97aGeodetic(6378237.0, 0.0, 0.0004, latitude, longitude, height);
    EXPECT_EQ(latitude, 0.0);
    EXPECT_NEAR(height, 100.0, 1e-9);
    krav::Gr3df97aGeodetic(4201539.397598, 172423.833422, 4779673.699398, latitude, longitude, height);
    EXPECT_NEAR(latitude / kDegree, 48.85, 1e-8);
    EXPECT_NEAR(longitude / kDegree, 2.35, 1e-9); // the peer wrote six decimals of a metre
    EXPECT_NEAR(height, 100.0, 1e-3);
}

} // namespace
