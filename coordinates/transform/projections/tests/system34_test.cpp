// The Danish System 34/45 polynomial transformation on the tables installed in the library's data
// folder: the absent tables first, then the behaviour of each area on the installed ones.
#include "coordinates/transform/projections/system34_transform.h"

#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/geo_pos.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/projection.h"
#include "coordinates/transform/engine/tests/test_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Relative to the device root. RemoveDevicePath, WriteDeviceFile and InstallTables all build on
// this one path, so the folder emptied, damaged and refilled is the same one.
const char* const kInstalled = "Program Files/Required Data/Projection/System34";

// Jylland on ED50, the transverse Mercator zone of the tables (central meridian 9 E).
const wchar_t* const kJylland34 =
    L"PROJCS[\"System 34 Jylland\",GEOGCS[\"\",DATUM[\"European_1950\",SPHEROID[\"International 1924\",6378388,297],"
    L"TOWGS84[-87,-98,-121,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
    L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator_34\"],"
    L"PARAMETER[\"denmark_area\",1],PARAMETER[\"negative_easting\",0],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

// Gives the result of StartTransfo: 1 when the system starts, 0 when it is refused. Factory and
// runtime are new in each call, so a call made before the tables exist leaves no object behind
// that could affect a later one.
int StartJylland() {
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    return runtime.StartTransfo(factory.CreateFromWKT(kJylland34));
}

// Copies each file of the source tree's table folder over the device's copy. Overwriting matters:
// the second call in SetUpTestSuite has to replace the table damaged on purpose. The filesystem
// calls throw on failure, so a missing source folder stops the suite's setup.
void InstallTables() {
    const std::filesystem::path from = VELTRA_SOURCE_ROOT "/data/required/Projection/System34";
    const std::filesystem::path to = std::filesystem::path(krav_test::DeviceRoot()) / kInstalled;
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

// The loaded tables belong to the process, not to a fixture object, so what happens without them
// is recorded once in static members and only checked later by a test. The other tests of the
// suite rely on the good tables that the setup leaves on disk.
class System34 : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the suite's first test. The order is the point: remove the
    // folder, record three refusals, install, spoil one file, record the fourth refusal, install
    // again. A successful load any earlier would hide the refusals.
    static void SetUpTestSuite() {
        // The tables are read once per process: the absent case can be seen only before that.
        krav_test::RemoveDevicePath(kInstalled);
        missingLoad = krav::LoadSystem34Tables();
        double out1 = 0, out2 = 0;
        // The point is the centre of the Jylland table, which gives 0 once the tables are there,
        // so a refusal here can come only from their absence.
        missingTransform = System34Transform(6208030.167965, 533649.794619, out1, out2, 1, 1);
        missingStart = StartJylland();
        // A damaged table is refused as a missing one.
        InstallTables();
        // One bad file among good ones must be enough to refuse the load. By the count rule of the
        // fuzz test, a table opening with degree 6 holds 2 * 28 + 3 = 59 numbers; this one holds
        // two.
        krav_test::WriteDeviceFile(std::string(kInstalled) + "/bornholm_forward.txt", "6.0\n1.0\n");
        damagedLoad = krav::LoadSystem34Tables();
        InstallTables();
    }

    // None of the expected results is -9, so a member still holding it shows that the setup did
    // not get as far as that call.
    static inline int missingLoad = -9;
    static inline int missingTransform = -9;
    static inline int missingStart = -9;
    static inline int damagedLoad = -9;
};

TEST_F(System34, absent_or_damaged_tables_are_refused_until_installed) {
    EXPECT_EQ(missingLoad, 0);
    EXPECT_EQ(missingTransform, -3);
    EXPECT_EQ(damagedLoad, 0);
    EXPECT_EQ(missingStart, 0) << "a Transverse_Mercator_34 system does not start without its tables";
    // Two loads have failed in this process by now. Getting 1 shows that a failure is not
    // remembered: tables installed later are picked up without a restart.
    EXPECT_EQ(krav::LoadSystem34Tables(), 1);
    EXPECT_EQ(StartJylland(), 1);
}

// Both inputs are the centre the polynomials are developed around. The offsets from it are zero,
// each term with a power of them vanishes, and the constants are left. The northing goes in first
// and the easting second.
TEST_F(System34, table_centre_gives_the_constant_terms) {
    double first = 0, second = 0;
    ASSERT_EQ(System34Transform(6208030.167965, 533649.794619, first, second, 1, 1), 0);
    EXPECT_DOUBLE_EQ(first, 176325.2943);
    EXPECT_DOUBLE_EQ(second, 262190.50871);
}

// An area may be given by number or by lower-case letter, and both forms appear here. Area 4 is
// tried around two centres because it holds two sets of coefficients, one in the west and one for
// Bornholm.
TEST_F(System34, forward_then_backward_returns_the_input_within_a_tenth_of_a_millimetre) {
    const struct {
        int area;
        double first, second;
        const char* label;
    } points[] = {
        {1, 6208030.167965, 533649.794619, "Jylland centre"},
        {'j', 6250000.0, 500000.0, "Jylland"},
        {1, 6150000.0, 600000.0, "Jylland east"},
        {2, 6142519.77241, 680161.119096, "Sjaelland centre"},
        {'s', 6200000.0, 650000.0, "Sjaelland"},
        {3, 6125305.175366, 878354.943082, "Bornholm centre"},
        {'b', 6130000.0, 880000.0, "Bornholm"},
        {4, 6194672.40413, 570523.00409, "grid to UTM, west centre"},
        {'u', 6300000.0, 550000.0, "grid to UTM, west"},
        {4, 6125810.306769, 877605.269066, "grid to UTM, Bornholm centre"},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.label);
        double first, second, backFirst, backSecond;
        ASSERT_EQ(System34Transform(p.first, p.second, first, second, p.area, 1), 0);
        // Direction -1 takes the forward result as its input. It must return 0 as well, so the
        // transformed point has to be accepted by the area's checks on the way back.
        ASSERT_EQ(System34Transform(first, second, backFirst, backSecond, p.area, -1), 0);
        EXPECT_NEAR(backFirst, p.first, 0.0001);
        EXPECT_NEAR(backSecond, p.second, 0.0001);
    }
}

// The result tells three cases apart: -3 for no transformation, -1 for a transformed point outside
// the area's polygon, and 0 otherwise. The outputs start at -1 so that an untouched one can be
// recognised.
TEST_F(System34, areas_refuse_or_pass_through_points_outside_them) {
    double first = -1, second = -1;
    // Outside the Jylland box: refused, outputs untouched.
    EXPECT_EQ(System34Transform(5900000.0, 500000.0, first, second, 1, 1), -3);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    // Inside the box, outside the polygon: transformed, but flagged.
    EXPECT_EQ(System34Transform(6300000.0, 440000.0, first, second, 1, 1), -1);
    EXPECT_NE(first, -1);
    // Between the two sets of the grid-to-UTM area: handed back unchanged.
    EXPECT_EQ(System34Transform(6100000.0, 780000.0, first, second, 4, 1), 0);
    // The easting of 780000 lies between the set centres at about 570523 and 877605. The result is
    // 0 as for a transformed point, so only the equal coordinates show that nothing was done.
    EXPECT_EQ(first, 6100000.0);
    EXPECT_EQ(second, 780000.0);
    // An unknown area.
    EXPECT_EQ(System34Transform(6208030.0, 533650.0, first, second, 7, 1), -3);
}

// The block holds two 2 by 2 matrices, row by row: elements 0 to 3 for the direction asked for, 4
// to 7 for the way back.
TEST_F(System34, upper_case_area_letters_give_the_jacobians) {
    double block[8] = {};
    double first, second;
    ASSERT_EQ(System34Transform(6208030.167965, 533649.794619, first, second, 'J', 1, 0, 0, block), 0);
    // At the table centre the derivatives are the first-order coefficients.
    EXPECT_NEAR(block[0], 1.000138894, 1e-9);
    EXPECT_NEAR(block[1], -0.01997901946, 1e-10);
    EXPECT_NEAR(block[2], -0.01997987126, 1e-10);
    // The value near -1 means that the second System 34 coordinate falls by about a metre for each
    // metre of easting: it counts towards the west.
    EXPECT_NEAR(block[3], -1.000137578, 1e-9);
    // The way back is the inverse matrix: their product is the identity.
    EXPECT_NEAR(block[4] * block[0] + block[5] * block[2], 1.0, 1e-6);
    // First row of the product. From the coefficients above, block[4] is about 0.99946 and
    // block[5] about -0.01997, so the sum before this one is 0.99960 + 0.00040 = 1, and this one
    // cancels to 0.
    EXPECT_NEAR(block[4] * block[1] + block[5] * block[3], 0.0, 1e-6);

    // The sevens are a marker: a derivative written by mistake would replace them.
    double untouched[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    ASSERT_EQ(System34Transform(6208030.167965, 533649.794619, first, second, 'j', 1, 0, 0, untouched), 0);
    EXPECT_EQ(untouched[0], 7) << "only an upper-case letter asks for derivatives";
}

// The steps around the transverse Mercator of "Transverse_Mercator_34" systems.
TEST_F(System34, projection_steps_replace_grid_coordinates_and_say_when_they_cannot) {
    // The position carries the easting in x and the northing in y, while System34Transform takes
    // the northing first. The steps swap them, so the first result, 176325.2943, is expected in y.
    // The flag only turns the sign of x.
    for (const int negativeEasting : {0, 1}) {
        SCOPED_TRACE(negativeEasting);
        CKRAVProjection projection;
        CKRAVGeoPos grid(533649.794619, 6208030.167965, 12.0); // easting, northing, height
        krav::System34FromGrid(projection, 1, negativeEasting, grid);
        EXPECT_EQ(projection.m_value[KRAV_PROJECTION_CORRECTION_MISSED], 0.0);
        EXPECT_DOUBLE_EQ(grid.y, 176325.2943);
        EXPECT_DOUBLE_EQ(grid.x, negativeEasting ? -262190.50871 : 262190.50871);
        EXPECT_EQ(grid.z, 12.0);
        // Works in place on the converted position. It needs the same flag as the way out, since
        // the sign of x has to be turned back before the polynomials are applied.
        krav::System34IntoGrid(1, negativeEasting, grid);
        EXPECT_NEAR(grid.x, 533649.794619, 0.0001);
        EXPECT_NEAR(grid.y, 6208030.167965, 0.0001);
    }
    CKRAVProjection projection;
    // The same point that System34Transform refuses with -3. This step has no return value, so the
    // refusal shows only in the projection's result, and the coordinates stay those of the
    // transverse Mercator zone.
    CKRAVGeoPos outside(500000.0, 5900000.0, 0.0);
    krav::System34FromGrid(projection, 1, 0, outside);
    EXPECT_EQ(projection.m_value[KRAV_PROJECTION_CORRECTION_MISSED], 1.0);
    EXPECT_EQ(outside.x, 500000.0);
    EXPECT_EQ(outside.y, 5900000.0);
}

// Runs the whole chain from WGS 84 through datum shift, transverse Mercator and tables, and back.
// The point at latitude 50 lies south of the area: it keeps its zone coordinates, is reported as
// missed, and still has to return to where it began.
TEST_F(System34, transverse_mercator_34_systems_convert_through_the_tables) {
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    ASSERT_EQ(runtime.StartTransfo(factory.CreateFromWKT(kJylland34)), 1);
    const struct {
        double latitude, longitude;
        double missed; // result 22
    } points[] = {{56.0, 9.5, 0.0}, {55.5, 8.7, 0.0}, {50.0, 9.0, 1.0}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.latitude);
        CKRAVGeoPos wgs(p.latitude * krav::kDegToRad, p.longitude * krav::kDegToRad, 0.0), back;
        CKRAVGeoPosTrans local;
        ASSERT_EQ(runtime.TransFromLGWGS84(wgs, local), 1);
        EXPECT_EQ(local.Get(KRAV_PROJECTION_CORRECTION_MISSED), p.missed);
        if (p.missed == 0.0) {
            EXPECT_LT(local.y, 500000.0) << "System 34 northings, not the zone's millions of metres";
        }
        CKRAVGeoPos grid(local.x, local.y, 0.0);
        ASSERT_EQ(runtime.TransIntoLGWGS84(grid, back), 1);
        // A hundred-millionth of a degree of latitude is about one millimetre on the ground.
        EXPECT_NEAR(back.x * krav::kRadToDeg, p.latitude, 1e-8);
        EXPECT_NEAR(back.y * krav::kRadToDeg, p.longitude, 1e-8);
    }
}

// A table of degree 1 holds the degree and eight numbers; anything that is not a finite number, or
// another count or degree, is refused.
TEST(System34Table, takes_finite_numbers_of_the_count_its_degree_gives) {
    // Degree 1 has n = 2 * 3 / 2 = 3 coefficients per polynomial, so 2 * 3 + 3 = 9 numbers in all.
    // The refused texts hold eight or ten, or nine with one flaw: a number that is not finite or
    // overflows, a stated degree of 2, or a trailing letter.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1 0.5 -2 3e2 4\n5\t6 7 8", true},   {"1 0 0 0 nan 0 0 0 0", false},   {"1 0 0 0 0 0 inf 0 0", false},
        {"1 0 0 0 0 0 0 0 -infinity", false}, {"1 0 0 0 0 0 0 0 1e999", false}, {"1 0 0 0 0 0 0 0", false},
        {"1 0 0 0 0 0 0 0 0 0", false},       {"2 0 0 0 0 0 0 0 0", false},     {"1 0 0 0 0 0 0 0 x", false},
    };
    for (const auto& k : cases) {
        std::vector<double> table;
        EXPECT_EQ(krav::ParseSystem34Table(k.text, 1, table), k.accepted) << k.text;
    }
}

// The first element of a polygon is its vertex count, followed by the coordinate pairs. The result
// is 1 inside, 0 on the boundary and -1 outside.
TEST(PointInPolygon, classes_points_by_the_even_odd_rule_with_a_boundary) {
    // (first, second) pairs. The ray runs from the point towards smaller second coordinates.
    const double square[] = {4, 0, 0, 4, 0, 4, 4, 0, 4};
    const double closedSquare[] = {5, 0, 0, 4, 0, 4, 4, 0, 4, 0, 0};
    // A notch from the top whose tip (2, 1) the boundary passes through from one side to the other.
    const double notched[] = {5, 0, 0, 4, 0, 4, 4, 2, 1, 0, 4};
    // From (2, 3) the ray meets the tip at (2, 1) and the bottom edge at (2, 0): two crossings, so
    // outside. The tip's neighbours lie on opposite sides of the line, so it must count once;
    // counting it twice or not at all would give an odd number. Starting at the tip makes its
    // neighbours wrap around the array's ends.
    const double notchedTipFirst[] = {5, 2, 1, 0, 4, 0, 0, 4, 0, 4, 4};
    // A diamond whose right corner (3, 2) the line first = 3 only touches.
    const double diamond[] = {4, 1, 0, 3, 2, 1, 4, -1, 2};
    // Both neighbours of (3, 2) have first = 1, on the same side of the line, so the corner must
    // count as an even number of crossings. Counted once, it would put (3, 3) inside.
    const double diamondCornerFirst[] = {4, 3, 2, 1, 4, -1, 2, 1, 0};
    const struct {
        const double* polygon;
        double first, second;
        int expected;
        const char* label;
    } cases[] = {
        {square, 2, 2, 1, "inside"},
        {square, 5, 2, -1, "outside"},
        {closedSquare, 2, 2, 1, "a closing vertex equal to the first is ignored"},
        {square, 2, 0, 0, "on an edge"},
        {square, 4, 4, 0, "on a vertex"},
        {square, 0, 2, 0, "on an edge along the ray line"},
        {square, 0, 5, -1, "beyond an edge along the ray line"},
        {notched, 2, 3, -1, "in the notch, the ray through its tip"},
        {notchedTipFirst, 2, 3, -1, "the same with the tip as first vertex"},
        {notched, 2, 0.5, 1, "below the notch tip"},
        {notched, 1, 2, 1, "beside the notch"},
        {notched, 2, 1, 0, "on the notch tip"},
        {diamond, 3, 3, -1, "above a corner the line only touches"},
        {diamondCornerFirst, 3, 3, -1, "the same with the corner as first vertex"},
        {diamond, 1, 2, 1, "inside the diamond"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PointInPolygon(c.polygon, c.first, c.second), c.expected);
    }
}

} // namespace
