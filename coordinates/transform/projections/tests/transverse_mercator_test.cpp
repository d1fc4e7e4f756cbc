/*
 * Checks the transverse Mercator projection against outside reference values, then compares its
 * variants with each other. The first two tests drive CTTransverseMercator directly with
 * Initialize, Forward and Inverse, so no datum shift takes part. The last one goes through
 * CKRAVCoordinateSystem, where the choice of variant and its corrections come into play. The
 * systems come from one text builder, so they share the same origin, scale and offsets.
 */
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/transverse_mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The PROJ definition quoted below and the pole formula repeat these parameters: origin 30 N 24 E,
// scale 0.9996, offsets 500000 and -2000000. Changing one here invalidates the expected numbers.
// Extra parameters go in front of the others, so their text must end with a comma.
std::wstring TransverseMercator(const wchar_t* kind, const wchar_t* extraParameters = L"") {
    return std::wstring(L"PROJCS[\"T\",GEOGCS[\"\",DATUM[\"D\",SPHEROID[\"GRS 1980\",6378137,298.257222101],"
                        L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
                        L"PROJECTION[\"") +
           kind + L"\"]," + extraParameters +
           L"PARAMETER[\"latitude_of_origin\",30],PARAMETER[\"central_meridian\",24],"
           L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
           L"PARAMETER[\"false_northing\",-2000000],UNIT[\"Meters\",1]]";
}

class TransverseMercatorTest : public ::testing::Test {
protected:
    // An ASSERT cannot be used in a function that returns a value, so a null system is recorded as
    // a failure and still returned. Initialize answers null with 0, which stops a test that
    // asserts on it.
    const CS_CoordinateSystem* Make(const std::wstring& wkt) {
        const CS_CoordinateSystem* system = m_factory.CreateFromWKT(wkt.c_str());
        EXPECT_NE(system, nullptr);
        return system;
    }
    CTULMCoordinateSystemFactory m_factory;
};

TEST_F(TransverseMercatorTest, follows_the_pole_rules_both_ways) {
    CTTransverseMercator tm;
    ASSERT_EQ(tm.Initialize(Make(TransverseMercator(L"Transverse_Mercator"))), 1);
    EXPECT_NEAR(tm.m_centralMeridian, 24.0 * krav::kDegToRad, 0.0);
    // GRS 1980 meridian arcs from the equator to the pole and to 30 degrees, by numerical
    // integration of the meridian radius (Simpson, 200,000 steps).
    const double quarterMeridian = 10001965.729230, arcTo30 = 3320113.397845;
    // For the north pole the expected northing is -2000000 + 0.9996 * (10001965.729 - 3320113.398)
    // = 4679179.590; for the south pole it is -15316750.295. The longitude of 1 radian is
    // arbitrary, because it must have no influence at a pole.
    for (double pole : {krav::kHalfPi, -krav::kHalfPi}) {
        CKRAVGeoPos grid;
        tm.Forward(CKRAVGeoPos(pole, 1.0, 12.0), grid);
        EXPECT_EQ(grid.x, 500000.0);
        EXPECT_NEAR(grid.y, -2000000.0 + 0.9996 * (std::copysign(quarterMeridian, pole) - arcTo30), 1e-5);
        EXPECT_EQ(grid.z, 12.0);
        EXPECT_EQ(tm.m_value[KRAV_CONVERGENCE], 0.0);
        EXPECT_EQ(tm.m_value[KRAV_POINT_SCALE], 0.9996);

        CKRAVGeoPos back;
        tm.Inverse(grid, back);
        // These can be compared exactly because Inverse sets the latitude to the pole itself and
        // the longitude offset to zero. The longitude given to Forward is lost: the central
        // meridian comes back.
        EXPECT_EQ(back.x, pole);
        EXPECT_EQ(back.y, tm.m_centralMeridian);
    }
    // 181 degrees east of the central meridian is 179 west of it.
    CKRAVGeoPos east, west;
    // The longitudes are 205 and -155 degrees, one full turn apart. Forward works from their sines
    // and cosines, so they agree but for rounding.
    tm.Forward(CKRAVGeoPos(0.3, (24.0 + 181.0) * krav::kDegToRad, 0.0), east);
    tm.Forward(CKRAVGeoPos(0.3, (24.0 - 179.0) * krav::kDegToRad, 0.0), west);
    EXPECT_NEAR(east.x, west.x, 1e-6);
    EXPECT_NEAR(east.y, west.y, 1e-6);
}

TEST_F(TransverseMercatorTest, gives_grid_convergence_and_scale_as_proj_both_ways) {
    // PROJ 9.1.1 (pyproj 3.4.1 Proj.get_factors and the forward) for
    // +proj=tmerc +lat_0=30 +lon_0=24 +k=0.9996 +x_0=500000 +y_0=-2000000 +ellps=GRS80.
    struct Row {
        double lat, lon, east, north, convergence, scale;
    };
    // The last row lies south of the equator and west of the central meridian. Each of these alone
    // turns the sign of the convergence, so together they leave it positive.
    const Row rows[] = {
        {38.0, 26.5, 719510.3357504581, -1110020.8890364715, 1.5397680680397068, 1.0001934954586875},
        {60.0, 33.0, 1000961.4045268006, 1366805.5409232331, 7.810314941227266, 1.0026768532730064},
        {-45.0, 14.0, -288141.0602362667, -10350618.974616634, 7.10743976093562, 1.007246877948935},
    };
    CTTransverseMercator tm;
    ASSERT_EQ(tm.Initialize(Make(TransverseMercator(L"Transverse_Mercator"))), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lat);
        const CKRAVGeoPos point(row.lat * krav::kDegToRad, row.lon * krav::kDegToRad, 0.0);
        CKRAVGeoPos grid, back;
        tm.Forward(point, grid);
        EXPECT_NEAR(grid.x, row.east, 1e-6);
        EXPECT_NEAR(grid.y, row.north, 1e-6);
        // The stored convergence is in radians, the reference values are in degrees.
        EXPECT_NEAR(tm.m_value[KRAV_CONVERGENCE] * krav::kRadToDeg, row.convergence, 1e-8);
        EXPECT_NEAR(tm.m_value[KRAV_POINT_SCALE], row.scale, 1e-8);
        tm.Inverse(grid, back);
        EXPECT_NEAR(back.x, point.x, 1e-12);
        EXPECT_NEAR(back.y, point.y, 1e-12);
        // Inverse works out both factors again from the grid position, so they have to match the
        // same reference values as after Forward.
        EXPECT_NEAR(tm.m_value[KRAV_CONVERGENCE] * krav::kRadToDeg, row.convergence, 1e-8);
        EXPECT_NEAR(tm.m_value[KRAV_POINT_SCALE], row.scale, 1e-8);
    }
}

TEST_F(TransverseMercatorTest, variants_start_or_refuse_as_their_corrections_allow) {
    const CKRAVGeoPos wgs(38.0 * krav::kDegToRad, 23.7 * krav::kDegToRad, 50.0);
    CKRAVCoordinateSystem plain, ostn02, ggrs87, system34;
    ASSERT_EQ(plain.StartTransfo(Make(TransverseMercator(L"Transverse_Mercator"))), 1);
    ASSERT_EQ(ostn02.StartTransfo(Make(TransverseMercator(L"Transverse_Mercator_OSTN02"))), 1);
    ASSERT_EQ(ggrs87.StartTransfo(Make(TransverseMercator(L"Transverse_Mercator_GGRS87"))), 1);
    // The System 34 polynomials are not wired in: the variant refuses to start, with or without
    // its two extra parameters.
    EXPECT_EQ(system34.StartTransfo(Make(TransverseMercator(
                  L"Transverse_Mercator_34", L"PARAMETER[\"denmark_area\",1],PARAMETER[\"negative_easting\",0],"))),
              0);
    EXPECT_EQ(
        system34.StartTransfo(Make(TransverseMercator(L"Transverse_Mercator_34", L"PARAMETER[\"denmark_area\",1],"))),
        0);

    CKRAVGeoPos in = wgs;
    CKRAVGeoPosTrans a, b, c;
    ASSERT_EQ(plain.TransFromLGWGS84(in, a), 1);
    ASSERT_EQ(ostn02.TransFromLGWGS84(in, b), 1);
    ASSERT_EQ(ggrs87.TransFromLGWGS84(in, c), 1);
    // Exact equality is meant: the OSTN02 variant runs through the same arithmetic as the plain
    // one, with no correction step of its own in the projection.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    // Without the GGRS87 grids: plain coordinates, with the correction reported missing both ways.
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.y, c.y);
    // The plain variant never sets this result, whereas GGRS87 sets it to 1 before it looks for a
    // correction.
    EXPECT_EQ(a.Got(KRAV_PROJECTION_CORRECTION_MISSED), 0);
    EXPECT_EQ(c.Get(KRAV_PROJECTION_CORRECTION_MISSED), 1.0);
    CKRAVGeoPos grid(c.x, c.y, 0.0);
    CKRAVGeoPosTrans back;
    ASSERT_EQ(ggrs87.TransIntoLGWGS84(grid, back), 1);
    EXPECT_EQ(back.Get(KRAV_PROJECTION_CORRECTION_MISSED), 1.0);
    EXPECT_NEAR(back.x, wgs.x, 1e-10);
}

} // namespace
