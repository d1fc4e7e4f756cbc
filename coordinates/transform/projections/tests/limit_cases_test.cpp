// Projections at the limits of their definitions, against PROJ 9.1.1 (pyproj 3.4.1 Proj forward):
// the oblique stereographic with its origin at a pole, and the Hotine oblique Mercator from the
// centre with an azimuth of exactly 90 degrees and just below it. Forward within 1 mm, the inverse
// of PROJ's grid point within 1 mm on the ground.
#include "coordinates/transform/projections/tests/projection_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using projection_test::Geographic;
using projection_test::GroundDistance;
using projection_test::Projected;
using projection_test::StartedProjection;

// One row is a system, a geographic point in degrees and the grid position in metres that PROJ
// gives for it. The two macros below each expand to four initializers, so projection, parameters,
// a and inverseFlattening must stay next to each other in this order.
struct LimitCase {
    const wchar_t* label;
    const wchar_t* projection;
    const wchar_t* parameters;
    double a, inverseFlattening;
    double lat, lon, east, north;
};

// +proj=sterea +lat_0=(+-)90 +lon_0=10 +k=0.9995 +x_0=2000000 +y_0=2000000 +ellps=GRS80
#define STEREA_POLE(lat0)                                                                                              \
    L"Oblique_Stereographic",                                                                                          \
        L"PARAMETER[\"latitude_of_origin\"," lat0 L"],PARAMETER[\"central_meridian\",10],"                             \
        L"PARAMETER[\"scale_factor\",0.9995],PARAMETER[\"false_easting\",2000000],"                                    \
        L"PARAMETER[\"false_northing\",2000000]",                                                                      \
        6378137.0, 298.257222101
// +proj=omerc +lat_0=46.9524055555556 +lonc=7.43958333333333 +alpha=A +gamma=A +k=1 +x_0=2600000
// +y_0=1200000 +ellps=bessel
#define SWISS_CYLINDER(azimuth)                                                                                        \
    L"Oblique_Mercator",                                                                                               \
        L"PARAMETER[\"latitude_of_center\",46.9524055555556],PARAMETER[\"longitude_of_center\",7.43958333333333],"     \
        L"PARAMETER[\"scale_factor\",1],PARAMETER[\"false_easting\",2600000],"                                         \
        L"PARAMETER[\"false_northing\",1200000],PARAMETER[\"azimuth\"," azimuth L"],"                                  \
        L"PARAMETER[\"rectified_grid_angle\"," azimuth L"]",                                                           \
        6377397.155, 299.1528128

// The polar rows can be checked against each other. On the meridian the north pole row lies
// 2000000 - 880890.682692 = 1119109.317308 m below the false northing and the south pole row the
// same distance above it. At longitude -80, 90 degrees from the central meridian, the northing is
// the false northing itself. The rows at azimuth 89.9999 differ from their partners at 90 by at
// most 0.3 mm, so the result has to run smoothly into the limit.
const LimitCase kCases[] = {
    {L"north pole, on the meridian", STEREA_POLE(L"90"), 80.0, 10.0, 2000000.000000, 880890.682692},
    {L"north pole, across it", STEREA_POLE(L"90"), 70.0, -150.0, 1228813.884339, 4118816.438974},
    {L"north pole, 90 degrees west", STEREA_POLE(L"90"), 60.0, -80.0, -1424726.133857, 2000000.000000},
    {L"south pole, on the meridian", STEREA_POLE(L"-90"), -80.0, 10.0, 2000000.000000, 3119109.317308},
    {L"south pole, across it", STEREA_POLE(L"-90"), -70.0, -150.0, 1228813.884339, -118816.438974},
    {L"azimuth 90, centre", SWISS_CYLINDER(L"90"), 46.9524055555556, 7.43958333333333, 2600000.0, 1200000.0},
    {L"azimuth 90, west", SWISS_CYLINDER(L"90"), 46.2, 6.1, 2496614.707233, 1117250.907192},
    {L"azimuth 90, east", SWISS_CYLINDER(L"90"), 47.6, 9.9, 2784983.543904, 1274893.339106},
    {L"azimuth 90, by the centre's meridian", SWISS_CYLINDER(L"90"), 45.9, 7.4396, 2600001.293440, 1083021.482014},
    {L"azimuth 89.9999, centre", SWISS_CYLINDER(L"89.9999"), 46.9524055555556, 7.43958333333333, 2599999.999723,
     1200000.000000},
    {L"azimuth 89.9999, west", SWISS_CYLINDER(L"89.9999"), 46.2, 6.1, 2496614.706968, 1117250.907204},
    {L"azimuth 89.9999, by the centre's meridian", SWISS_CYLINDER(L"89.9999"), 45.9, 7.4396, 2600001.293146,
     1083021.482014},
};

TEST(ProjectionLimits, polar_double_stereographic_and_the_swiss_cylinder_agree_with_proj) {
    for (const LimitCase& c : kCases) {
        // All twelve rows share the assertions below, so the label in the trace is what tells
        // which one failed. Message converts the wide text for the output.
        SCOPED_TRACE(testing::Message() << std::wstring(c.label).c_str());
        StartedProjection started(
            Projected(L"limit", Geographic(L"limit", c.a, c.inverseFlattening), c.projection, c.parameters));
        // A row that doesn't start ends the whole test here, and the rows after it are not
        // checked.
        ASSERT_EQ(started.ok, 1);
        double east, north, lat, lon;
        started.Forward(c.lat, c.lon, east, north);
        EXPECT_NEAR(east, c.east, 0.001);
        EXPECT_NEAR(north, c.north, 0.001);
        // The inverse starts from PROJ's grid values, not from the east and north just computed,
        // so an error in the forward cannot be cancelled by a matching one in the inverse.
        started.Inverse(c.east, c.north, lat, lon);
        // A distance on the ground is compared instead of degrees because a degree of longitude
        // shrinks towards the poles: at latitude 80 it is about a sixth of its length on the
        // equator.
        EXPECT_LT(GroundDistance(lat, lon, c.lat, c.lon), 0.001);
    }
}

} // namespace
