/*
 * Exercises the loader and the interpolation of the text grids with small synthetic files.
 * GreekGrid builds the text, the tests write it to the device root, load it, and compare nodes,
 * interpolated values or the refusal. The last test also opens a pair of grids of which one is
 * missing.
 */
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/ggrs87_grid.h"

#include <gtest/gtest.h>

namespace {

// Three rows of four values, each row starting as given (a blank, or the value itself as the
// published grids do), lines ended by CR LF.
std::string GreekGrid(const char* lead, const std::string& row3 = " 1.00 2.00 3.00 4.00") {
    // The header gives 3 rows, 4 columns, the spacing 2000, then the northing and easting of the
    // south-west node. The lead goes before the first two rows; row3 is appended just as passed.
    return std::string("3\r\n4\r\n2000.00\r\n1845619.000\r\n41600.000\r\n") + lead + "-33.20 -0.005 12.5 +7.00\r\n" +
           lead + "0.10 0.20 0.30 0.40\r\n" + row3 + "\r\n";
}

TEST(CKRAVGGRS87GridFile, reads_rows_that_begin_with_a_blank_or_with_their_value) {
    for (const char* lead : {" ", ""}) {
        krav_test::WriteDeviceFile("gr/dE.grd", GreekGrid(lead));
        CKRAVGGRS87GridFile grid;
        ASSERT_EQ(grid.Load(L"\\gr\\dE.grd"), 1) << "[" << lead << "]";
        // Nodes are integers in hundredths of the file's values: -33.20 becomes -3320, and -0.005,
        // which is -0.5 hundredths, rounds away from zero to -1.
        const int expected[3][4] = {{-3320, -1, 1250, 700}, {10, 20, 30, 40}, {100, 200, 300, 400}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(grid.Node(r, c), expected[r][c]) << "[" << lead << "] " << r << " " << c;
    }
    // A short row leaves its trailing nodes at 0.
    krav_test::WriteDeviceFile("gr/short.grd", GreekGrid(" ", " 1.00 2.00"));
    CKRAVGGRS87GridFile shortRow;
    ASSERT_EQ(shortRow.Load(L"\\gr\\short.grd"), 1);
    EXPECT_EQ(shortRow.Node(2, 1), 200);
    EXPECT_EQ(shortRow.Node(2, 2), 0);
    EXPECT_EQ(shortRow.Node(2, 3), 0);
}

TEST(CKRAVGGRS87GridFile, interpolates_inside_and_refuses_the_far_edges) {
    krav_test::WriteDeviceFile("gr/dN.grd", GreekGrid(" "));
    CKRAVGGRS87GridFile grid;
    ASSERT_EQ(grid.Load(L"\\gr\\dN.grd"), 1);
    // The second point lies half a spacing from the corner both ways, so it gets the mean of four
    // nodes: -3291 / 4 * 1e-4 = -0.082275 m. The far edges are 41600 + 3 * 2000 = 47600 east and
    // 1845619 + 2 * 2000 = 1849619 north.
    const struct {
        double e, n;
        int found;
        double value;
    } cases[] = {
        {41600.0, 1845619.0, 1, -0.332}, // south-west node, in metres
        {42600.0, 1846619.0, 1, (-3320 - 1 + 10 + 20) / 4.0 * 1e-4},
        {47600.0, 1845619.0, 0, 0.0}, // east edge
        {41600.0, 1849619.0, 0, 0.0}, // north edge
        {41599.0, 1846000.0, 0, 0.0},
    };
    for (const auto& c : cases) {
        // Starts at a value that is neither answer, so Interpolate must set it in both outcomes.
        int found = -1;
        EXPECT_NEAR(grid.Interpolate(c.e, c.n, found), c.value, 1e-12) << c.e << " " << c.n;
        EXPECT_EQ(found, c.found) << c.e << " " << c.n;
    }
}

TEST(CKRAVGGRS87GridFile, refuses_damaged_grids) {
    // In the 16-bit case 400.0 would be stored as 40000, above the limit of 32767.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"header cut", "3\r\n4\r\n2000.00\r\n"},
        {"count not a number", "three\r\n4\r\n2000\r\n0\r\n0\r\n 1 2 3 4\r\n"},
        {"fewer rows than counted", "3\r\n4\r\n2000\r\n0\r\n0\r\n 1 2 3 4\r\n 1 2 3 4\r\n"},
        {"absurd counts", "300000\r\n400000\r\n2000\r\n0\r\n0\r\n 1 2 3 4\r\n"},
        {"value beyond 16 bits", "2\r\n2\r\n2000\r\n0\r\n0\r\n 400.0 1\r\n 1 1\r\n"},
        {"zero spacing", "2\r\n2\r\n0\r\n0\r\n0\r\n 1 1\r\n 1 1\r\n"},
    };
    for (const auto& c : cases) {
        krav_test::WriteDeviceFile("gr/bad.grd", c.text);
        CKRAVGGRS87GridFile grid;
        EXPECT_EQ(grid.Load(L"\\gr\\bad.grd"), 0) << c.name;
    }
    // Open fails for the pair when one file is missing, yet the grid that did load stays loaded.
    CKRAVGGRS87Grid pair;
    krav_test::WriteDeviceFile("gr/dE.grd", GreekGrid(""));
    pair.SetPaths(L"\\gr\\dE.grd", L"\\gr\\missing.grd");
    EXPECT_EQ(pair.Open(), 0);
    EXPECT_TRUE(pair.m_dE.IsLoaded());
}

} // namespace
