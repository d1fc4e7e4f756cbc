#include "coordinates/transform/engine/geoid_grid.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/tests/test_root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;

// Writes a ".geo" grid of rows x columns nodes over [south, north] x [west, east] degrees with the
// height (mm) of each node given by `value` (row 0 is the northern row); answers its device path.
std::string WriteGeo(const std::string& name, unsigned rows, unsigned columns, unsigned char order, double south,
                     double north, double west, double east, const std::function<int(int, int)>& value,
                     long lengthChange = 0) {
    std::string bytes(119, '\0');
    bytes[0] = 1;
    bytes[1] = 103;
    auto putDouble = [&bytes](size_t at, double v) { std::memcpy(&bytes[at], &v, 8); };
    auto putU16 = [&bytes](size_t at, unsigned v) {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>(v >> 8);
    };
    putDouble(79, south * kDeg);
    putDouble(87, north * kDeg);
    putU16(95, rows);
    putDouble(97, west * kDeg);
    putDouble(105, east * kDeg);
    putU16(113, columns);
    bytes[115] = static_cast<char>(order);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            const int v = value(static_cast<int>(r), static_cast<int>(c));
            for (int b = 0; b < 4; ++b)
                bytes += static_cast<char>((static_cast<unsigned>(v) >> (8 * b)) & 0xFF);
        }
    bytes += '\0';
    bytes.resize(static_cast<size_t>(static_cast<long>(bytes.size()) + lengthChange));
    krav_test::WriteDeviceFile("geo/" + name, bytes);
    return "\\geo\\" + name;
}

int HeightAt(CKRAVGeoidGrid& grid, double latitudeDeg, double longitudeDeg, int& height) {
    return grid.Height(latitudeDeg * kDeg, longitudeDeg * kDeg, height);
}

TEST(CoarseGeoidHeight, reads_the_ten_degree_table_with_wrapping_columns) {
    for (double longitude : {-170.0, 0.0, 95.0})
        EXPECT_NEAR(krav::CoarseGeoidHeight(-90.0 * kDeg, longitude * kDeg), -30.0, 1e-9);
    EXPECT_NEAR(krav::CoarseGeoidHeight(90.0 * kDeg, 33.0 * kDeg), 13.0, 1e-9);
    EXPECT_NEAR(krav::CoarseGeoidHeight(0.0, 0.0), 18.0, 1e-9);
    EXPECT_NEAR(krav::CoarseGeoidHeight(0.0, -10.0 * kDeg), 20.0, 1e-6); // column of 350 degrees
    EXPECT_NEAR(krav::CoarseGeoidHeight(0.0, -5.0 * kDeg), 19.0, 1e-6);  // between 350 and 0
    EXPECT_NEAR(krav::CoarseGeoidHeight(5.0 * kDeg, 5.0 * kDeg), (18 + 12 + 22 + 23) / 4.0, 1e-6);
}

TEST(CKRAVGeoidGrid, refuses_files_that_are_not_whole_geo_grids) {
    auto flat = [](int, int) { return 1000; };
    CKRAVGeoidGrid grid;
    EXPECT_EQ(grid.Open(WriteGeo("good.geo", 3, 3, 1, 0, 2, 0, 2, flat).c_str()), 1);
    EXPECT_EQ(grid.Open(WriteGeo("short.geo", 3, 3, 1, 0, 2, 0, 2, flat, -1).c_str()), 0);
    EXPECT_EQ(grid.Open(WriteGeo("long.geo", 3, 3, 1, 0, 2, 0, 2, flat, 1).c_str()), 0);
    EXPECT_EQ(grid.Open(WriteGeo("one_row.geo", 1, 3, 1, 0, 2, 0, 2, flat).c_str()), 0);
    EXPECT_EQ(grid.Open("\\geo\\missing.geo"), 0);
}

TEST(CKRAVGeoidGrid, interpolates_a_flat_window_to_its_height_in_every_order) {
    for (unsigned char order : {1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(order));
        CKRAVGeoidGrid grid;
        ASSERT_EQ(grid.Open(WriteGeo("flat.geo", 12, 14, order, 40, 51, 0, 13, [](int, int) { return 48250; }).c_str()),
                  1);
        grid.m_order = order;
        for (double latitude : {40.3, 45.5, 50.9})
            for (double longitude : {0.2, 6.7, 12.8}) {
                int height = 0;
                ASSERT_EQ(HeightAt(grid, latitude, longitude, height), 1) << latitude << " " << longitude;
                EXPECT_EQ(height, 48250);
            }
    }
}

TEST(CKRAVGeoidGrid, gives_no_height_on_the_edges_or_next_to_a_missing_node) {
    // 10 rows: the block starts at row 0 and covers the whole grid.
    auto tilted = [](int row, int column) { return row == 4 && column == 4 ? -1 : 1000 * row + column; };
    CKRAVGeoidGrid grid;
    ASSERT_EQ(grid.Open(WriteGeo("holes.geo", 10, 10, 1, 0, 9, 0, 9, tilted).c_str()), 1);
    grid.m_order = 1;
    int height = 0;
    ASSERT_EQ(HeightAt(grid, 7.0, 2.0, height), 1); // row 2, column 2
    EXPECT_EQ(height, 2002);
    ASSERT_EQ(HeightAt(grid, 7.5, 2.5, height), 1);
    EXPECT_EQ(height, 1503);                        // (2002 + 2003 + 1002 + 1003) / 4 = 1502.5, rounded
    EXPECT_EQ(HeightAt(grid, 0.0, 3.0, height), 0); // on latMin
    EXPECT_EQ(HeightAt(grid, 4.0, 9.0, height), 0); // on lonMax
    EXPECT_EQ(HeightAt(grid, 4.5, 4.5, height), 0); // the cell touches row 4, column 4
    ASSERT_EQ(HeightAt(grid, 3.5, 6.5, height), 1); // and the next cell over does not
    EXPECT_EQ(height, 5507);                        // 5506.5 rounded
}

// EGM96 heights of a window of proj-data's egm96_15.gtx against cct +proj=vgridshift (rows made
// by make_peer_data.py). Nodes hold whole millimetres and the result is rounded to one, so a node
// is within 0.5 mm and a mid-cell point within 1 mm of PROJ's height.
TEST(CKRAVGeoidGrid, agrees_with_proj_vgridshift_at_nodes_and_mid_cells) {
    const std::string data = krav_test::ReadHostFile(VELTRA_TEST_DATA "/egm96_window.geo");
    ASSERT_EQ(data.size(), 4u * (13 * 17 + 30));
    krav_test::WriteDeviceFile("geo/egm96_window.geo", data);
    CKRAVGeoidGrid grid;
    ASSERT_EQ(grid.Open("\\geo\\egm96_window.geo"), 1);
    grid.m_order = static_cast<int>(grid.GetHeader().order);
    ASSERT_EQ(grid.m_order, 1);

    std::ifstream in(VELTRA_TEST_DATA "/peer_geoid.txt");
    std::string line;
    int nodes = 0, cells = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        double longitude, latitude, expected;
        fields >> longitude >> latitude >> expected;
        SCOPED_TRACE(line);
        int height = 0;
        // The area test is strict: the outer nodes give nothing.
        const bool edge = latitude == 46.0 || latitude == 49.0 || longitude == 6.0 || longitude == 10.0;
        ASSERT_EQ(HeightAt(grid, latitude, longitude, height), edge ? 0 : 1);
        if (edge)
            continue;
        const bool node = std::fmod(latitude * 4.0, 1.0) == 0.0;
        if (node) {
            EXPECT_NEAR(height * 0.001, expected, 0.0005);
            ++nodes;
        } else {
            EXPECT_NEAR(height * 0.001, expected, 0.001);
            ++cells;
        }
    }
    EXPECT_EQ(nodes, 11 * 15);
    EXPECT_EQ(cells, 12 * 16);
}

// Rows of numbers of a committed peer file, comments skipped.
std::vector<std::vector<double>> PeerRows(const std::string& name) {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/" + name);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::vector<double> row;
        double v;
        while (fields >> v)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// A window of EGM96 from 178 E across 180 degrees to 178 W (its eastern bound is written as
// -178): heights on both sides of 180 degrees and on it agree with cct +proj=vgridshift.
TEST(CKRAVGeoidGrid, gives_heights_across_180_degrees) {
    krav_test::WriteDeviceFile("geo/egm96_dateline.geo",
                               krav_test::ReadHostFile(VELTRA_TEST_DATA "/egm96_dateline.geo"));
    CKRAVGeoidGrid grid;
    ASSERT_EQ(grid.Open("\\geo\\egm96_dateline.geo"), 1);
    grid.m_order = 1;
    const auto rows = PeerRows("peer_dateline.txt");
    ASSERT_EQ(rows.size(), 28u);
    for (const auto& r : rows) {
        int height = 0;
        ASSERT_EQ(HeightAt(grid, r[1], r[0], height), 1) << r[0] << " " << r[1];
        EXPECT_NEAR(height * 0.001, r[2], 0.001) << r[0] << " " << r[1];
    }
}

// Every order on a stretch of EGM96 where the geoid bends sharply (3 S to 1 N, 124 to 129 E)
// against the same rules evaluated on their own by make_geoid_orders.py, a fresh grid for each
// point; the bilinear heights also within 1 mm of PROJ.
TEST(CKRAVGeoidGrid, interpolates_each_order_as_an_independent_evaluation_of_the_nodes) {
    krav_test::WriteDeviceFile("geo/egm96_banda.geo", krav_test::ReadHostFile(VELTRA_TEST_DATA "/egm96_banda.geo"));
    const auto rows = PeerRows("peer_geoid_orders.txt");
    ASSERT_EQ(rows.size(), 3u * 161);
    double largestSpread = 0.0;
    for (const auto& r : rows) {
        CKRAVGeoidGrid grid;
        ASSERT_EQ(grid.Open("\\geo\\egm96_banda.geo"), 1);
        grid.m_order = static_cast<int>(r[0]);
        int height = 0;
        ASSERT_EQ(HeightAt(grid, r[2], r[1], height), 1) << r[0] << " " << r[1] << " " << r[2];
        // The result is a whole millimetre, rounded.
        EXPECT_NEAR(height, r[3], 0.5 + 1e-6) << r[0] << " " << r[1] << " " << r[2];
        if (r[0] == 1) {
            EXPECT_NEAR(height * 0.001, r[4], 0.001) << r[1] << " " << r[2];
        }
        largestSpread = std::fmax(largestSpread, std::fabs(height * 0.001 - r[4]));
    }
    // The higher orders bend with the nodes where bilinear cuts across: decimetres here.
    EXPECT_GT(largestSpread, 0.3);
}

// A grid held in memory gives each height the grid read a block at a time from its file gives, to
// the bit, whether each point comes alone (a new block) or a track reuses its block and window;
// the holes of the tilted grid test the missing nodes, the dateline grid the wrap.
TEST(CKRAVGeoidGrid, nodes_held_in_memory_give_the_heights_of_blocks_read_from_the_file) {
    const auto tilted = [](int r, int c) { return (r == 4 && c == 5) ? -1 : 1000 * r + 7 * c; };
    const struct {
        std::string path;
        double south, north, west, east;
    } grids[] = {
        {WriteGeo("held_holes.geo", 10, 12, 1, 0, 9, 0, 11, tilted), 0, 9, 0, 11},
        {WriteGeo("held_small.geo", 4, 5, 1, 0, 3, 0, 4, tilted), 0, 3, 0, 4},
        {"\\geo\\egm96_banda.geo", -3, 1, 124, 129},
        {"\\geo\\egm96_dateline.geo", -2, 2, 178, 182},
    };
    krav_test::WriteDeviceFile("geo/egm96_banda.geo", krav_test::ReadHostFile(VELTRA_TEST_DATA "/egm96_banda.geo"));
    krav_test::WriteDeviceFile("geo/egm96_dateline.geo",
                               krav_test::ReadHostFile(VELTRA_TEST_DATA "/egm96_dateline.geo"));
    std::mt19937 random(56);
    for (const auto& g : grids) {
        std::uniform_real_distribution<double> latitude(g.south, g.north), longitude(g.west, g.east);
        for (int order : {1, 2, 3}) {
            CKRAVGeoidGrid held, fromFile;
            ASSERT_EQ(held.Open(g.path.c_str()), 1) << g.path;
            ASSERT_EQ(fromFile.Open(g.path.c_str()), 1) << g.path;
            fromFile.m_maxHeldNodes = 0;
            held.m_order = fromFile.m_order = order;
            int answered = 0;
            double lat = latitude(random), lon = longitude(random);
            for (int k = 0; k < 400; ++k) {
                // Scattered points, then a track of small steps from the last one.
                if (k < 200) {
                    lat = latitude(random);
                    lon = longitude(random);
                } else {
                    lat += 0.004;
                    lon += 0.003;
                }
                const double wrapped = lon > 180.0 ? lon - 360.0 : lon;
                int a = -1, b = -2;
                const int ra = HeightAt(held, lat, wrapped, a), rb = HeightAt(fromFile, lat, wrapped, b);
                ASSERT_EQ(ra, rb) << g.path << " " << order << " " << lat << " " << lon;
                if (ra == 1) {
                    ASSERT_EQ(a, b) << g.path << " " << order << " " << lat << " " << lon;
                    ++answered;
                }
            }
            EXPECT_GT(answered, 40) << g.path << " " << order; // not a comparison of refusals alone
        }
    }
}

} // namespace
