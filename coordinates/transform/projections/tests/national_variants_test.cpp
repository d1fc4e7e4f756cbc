// Ground systems, the double stereographic national variants, and the start of every projection
// kind the runtime knows.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/projections/tests/projection_fixture.h"
#include "coordinates/transform/projections/tests/projection_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using projection_test::Geographic;
using projection_test::GroundDistance;
using projection_test::Projected;
using projection_test::StartedProjection;
using projection_test::SystemWkt;

std::wstring Wgs84() {
    return Geographic(L"WGS_1984", 6378137.0, 298.257223563);
}

// The list ends with a comma, so a caller must append at least one more parameter. The origin gets
// the ground coordinates (10000, 20000), which the tests below subtract to get offsets.
const wchar_t* const kGroundOrigin = L"PARAMETER[\"latitude_of_origin\",46.5],PARAMETER[\"longitude_of_origin\",7.5],"
                                     L"PARAMETER[\"height_of_origin\",1500],PARAMETER[\"ground_easting\",10000],"
                                     L"PARAMETER[\"ground_northing\",20000],";

// The target has the same height as the origin, 1500, so only its horizontal position varies
// between callers.
std::wstring GroundToTarget(double latitude, double longitude) {
    wchar_t target[160];
    // For 46.52 and 7.53 the text takes 126 characters and the terminator, which fits the 160. A
    // longer parameter list needs a larger buffer, as swprintf reports an overflow only by its
    // return value. Ten decimals write the two-decimal angles of these tests without rounding.
    std::swprintf(target, 160,
                  L"PARAMETER[\"latitude_of_target\",%.10f],PARAMETER[\"longitude_of_target\",%.10f],"
                  L"PARAMETER[\"height_of_target\",1500]",
                  latitude, longitude);
    return Projected(L"Site", Wgs84(), L"Ground_System", std::wstring(kGroundOrigin) + target);
}

std::wstring GroundAlong(double azimuth) {
    wchar_t tail[64];
    std::swprintf(tail, 64, L"PARAMETER[\"azimuth_of_target\",%.10f]", azimuth);
    return Projected(L"Site", Wgs84(), L"Ground_System_Azimuth", std::wstring(kGroundOrigin) + tail);
}

// The targets lie north-east, south-west and south-east of the origin. In a grid with north up the
// first, 0.03 degrees to the east, would have an x about 2.3 km above 10000; it comes out at 10000
// only when the grid is turned towards the target.
TEST(CTGround, the_target_lies_on_the_positive_y_axis) {
    for (const auto& target : {std::pair{46.52, 7.53}, std::pair{46.49, 7.45}, std::pair{46.47, 7.52}}) {
        StartedProjection ground(GroundToTarget(target.first, target.second));
        ASSERT_EQ(ground.ok, 1);
        double x, y;
        ground.Forward(target.first, target.second, x, y);
        EXPECT_NEAR(x, 10000.0, 1e-6);
        // An axis pointing away from the target would also give x = 10000, so the sign of the y
        // offset has to be checked as well.
        EXPECT_GT(y, 20000.0);
    }
}

// The grid at azimuth 0 serves as the reference for the one at azimuth 90, so the quarter turn is
// tested without any outside numbers.
TEST(CTGroundAzimuth, turns_the_grid_to_its_azimuth) {
    StartedProjection north(GroundAlong(0.0));
    ASSERT_EQ(north.ok, 1);
    double x, y;
    north.Forward(46.5, 7.5, x, y);
    EXPECT_NEAR(x, 10000.0, 1e-6) << "the origin keeps the ground false values";
    EXPECT_NEAR(y, 20000.0, 1e-6);

    // With the y axis to the east, a point due east of the origin lies on it.
    StartedProjection east(GroundAlong(90.0));
    ASSERT_EQ(east.ok, 1);
    double xNorth, yNorth;
    north.Forward(46.5, 7.52, xNorth, yNorth);
    east.Forward(46.5, 7.52, x, y);
    // Turning the y axis from north to east makes the east offset the new y and the negated north
    // offset the new x. A point 1500 m east and 1 m north, (11500, 20001) in the first grid,
    // becomes (9999, 21500) in the second. The minus sign in the next check tells this turn from a
    // mirrored grid.
    EXPECT_NEAR(y - 20000.0, xNorth - 10000.0, 1e-6);
    EXPECT_NEAR(x - 10000.0, -(yNorth - 20000.0), 1e-6);
}

TEST(CTGround, ground_coordinates_convert_back_within_a_millimetre) {
    StartedProjection ground(GroundToTarget(46.52, 7.53));
    StartedProjection azimuth(GroundAlong(33.0));
    // The list holds pointers because an initializer list would otherwise copy the started
    // projections.
    for (const StartedProjection* system : {&ground, &azimuth}) {
        ASSERT_EQ(system->ok, 1);
        // The points are the origin itself, one to the north-west and one to the south-east, so
        // offsets of zero and of both signs pass through the two directions.
        for (const auto& point : {std::pair{46.5, 7.5}, std::pair{46.55, 7.44}, std::pair{46.42, 7.61}}) {
            double x, y, latitude, longitude;
            system->Forward(point.first, point.second, x, y);
            system->Inverse(x, y, latitude, longitude);
            EXPECT_LT(GroundDistance(latitude, longitude, point.first, point.second), 0.001);
        }
    }
}

// The ellipsoid and parameters are the same for each kind, so a difference between two systems
// made here comes from the projection name alone.
std::wstring AmersfoortWith(const wchar_t* projection) {
    return Projected(L"RD", Geographic(L"Amersfoort", 6377397.155, 299.1528128), projection,
                     L"PARAMETER[\"latitude_of_origin\",52.1561605555556],"
                     L"PARAMETER[\"central_meridian\",5.38763888888889],PARAMETER[\"scale_factor\",0.9999079],"
                     L"PARAMETER[\"false_easting\",155000],PARAMETER[\"false_northing\",463000]");
}

// An RD correction grid of the library's layout (56 header bytes, 343 rows of 310 little-endian
// floats) holding one value everywhere.
std::string ConstantCorrectionGrid(float value) {
    // The result has 56 + 343 * 310 * 4 = 425376 bytes. With one value at every node,
    // interpolation between nodes gives that value too, wherever the point falls.
    std::string bytes(56, '\0');
    unsigned char node[4];
    std::memcpy(node, &value, 4); // the test host is little-endian, as the file
    for (int i = 0; i < 343 * 310; ++i)
        bytes.append(reinterpret_cast<const char*>(node), 4);
    return bytes;
}

// The order of the two halves matters: the fallback has to be seen before the grid files are
// written and opened.
TEST(CTDoubleStereo, rd_variants_use_the_rd_chain_only_where_it_succeeds) {
    StartedProjection plain(AmersfoortWith(L"Oblique_Stereographic"));
    ASSERT_EQ(plain.ok, 1);
    double e0, n0;
    plain.Forward(52.5, 5.8, e0, n0);
    // Without correction grids: the plain projection of the system's own datum, and result 22.
    for (const wchar_t* kind : {L"Oblique_Stereographic_RD2000", L"Oblique_Stereographic_RD2004"}) {
        StartedProjection rd(AmersfoortWith(kind));
        ASSERT_EQ(rd.ok, 1);
        double e, n;
        rd.Forward(52.5, 5.8, e, n);
        // Equality is exact on purpose: the fallback has to be the same computation as the plain
        // projection, not merely close to it.
        EXPECT_EQ(e, e0);
        EXPECT_EQ(n, n0);
        EXPECT_EQ(rd.projection->m_value[KRAV_PROJECTION_CORRECTION_MISSED], 1.0);
    }

    // With the RD2000 grids installed the RD chain gives the position, both ways.
    krav_test::WriteDeviceFile("Program Files/Required Data/Projection/RD2000/X2c.grd", ConstantCorrectionGrid(0.25f));
    krav_test::WriteDeviceFile("Program Files/Required Data/Projection/RD2000/Y2c.grd",
                               ConstantCorrectionGrid(-0.125f));
    const std::wstring folder = krav::LibraryDataFolder() + L"\\Projection\\RD2000\\";
    // The result is checked before the system starts, so that a grid file of the wrong size or
    // place shows up here and not as a wrong position further down.
    ASSERT_EQ(krav::RdTransformation(0).Open(folder + L"X2c.grd", folder + L"Y2c.grd"), 1);
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    ASSERT_EQ(runtime.StartTransfo(factory.CreateFromWKT(AmersfoortWith(L"Oblique_Stereographic_RD2000").c_str())), 1);
    // Positions are latitude and longitude in radians, then height in metres.
    CKRAVGeoPos wgs(52.5 * krav::kDegToRad, 5.8 * krav::kDegToRad, 40.0), back;
    CKRAVGeoPosTrans rdPosition;
    ASSERT_EQ(runtime.TransFromLGWGS84(wgs, rdPosition), 1);
    // This is the counterpart of the 1.0 above: the correction was found, so the position comes
    // from the RD chain.
    EXPECT_EQ(rdPosition.Get(KRAV_PROJECTION_CORRECTION_MISSED), 0.0);
    // A hundredth of a degree is about 1.1 km, enough room for the shift between the datums but
    // not for a wrong unit or swapped axes.
    EXPECT_NEAR(rdPosition.Get(KRAV_LOCAL_LATITUDE) * krav::kRadToDeg, 52.5, 0.01) << "Bessel latitude kept";
    // The plain projection took 52.5 and 5.8 as coordinates on the system's own datum. If the
    // chain had fallen back to it, the distance would be close to zero.
    EXPECT_GT(std::hypot(rdPosition.x - e0, rdPosition.y - n0), 1.0) << "the RD datum, not the system's own";
    // A system without a vertical part gives no height; the Bessel height is result 11.
    CKRAVGeoPos input(rdPosition.x, rdPosition.y, rdPosition.Get(KRAV_LOCAL_HEIGHT));
    ASSERT_EQ(runtime.TransIntoLGWGS84(input, back), 1);
    EXPECT_LT(GroundDistance(back.x * krav::kRadToDeg, back.y * krav::kRadToDeg, 52.5, 5.8), 0.001);
    EXPECT_NEAR(back.z, 40.0, 0.001);
    runtime.StopTransfo();
    // The same transformation is pointed at names this test never wrote, since the constant grids
    // are test data that later tests in the process must not pick up.
    krav::RdTransformation(0).Open(folder + L"none.grd", folder + L"none.grd");
}

std::wstring StereoRomania(const wchar_t* kind) {
    return Projected(L"Stereo", Geographic(L"Dealul_Piscului", 6378245.0, 298.3), kind,
                     L"PARAMETER[\"latitude_of_origin\",46],PARAMETER[\"central_meridian\",25],"
                     L"PARAMETER[\"scale_factor\",0.99975],PARAMETER[\"false_easting\",500000],"
                     L"PARAMETER[\"false_northing\",500000]");
}

TEST(CTDoubleStereo, romanian_variants_apply_their_plane_similarity_both_ways) {
    StartedProjection plain(StereoRomania(L"Oblique_Stereographic"));
    ASSERT_EQ(plain.ok, 1);
    for (const wchar_t* kind : {L"Oblique_Stereographic_SP1930", L"Oblique_Stereographic_SP1970"}) {
        StartedProjection stereo(StereoRomania(kind));
        ASSERT_EQ(stereo.ok, 1);
        double e0, n0, e, n, latitude, longitude;
        plain.Forward(45.2, 26.1, e0, n0);
        stereo.Forward(45.2, 26.1, e, n);
        // Without this check the test would also pass if the similarity were left out in both
        // directions, as the round trip would still close.
        EXPECT_GT(std::hypot(e - e0, n - n0), 1.0) << "the similarity moves the grid";
        // Outside any shift grid the two similarities undo each other.
        stereo.Inverse(e, n, latitude, longitude);
        // The limit is 1 cm, not the millimetre used for the other round trips, which leaves room
        // for a small remainder between the two similarities.
        EXPECT_LT(GroundDistance(latitude, longitude, 45.2, 26.1), 0.01);
    }
}

// One system for each projection kind of the runtime table computed in this folder beside
// transverse Mercator: StartTransfo makes the kind's class with its variant code and starts it.
TEST(CKRAVCoordinateSystem, starts_every_projection_kind_with_its_class) {
    const struct {
        int kind;
        std::wstring wkt;
        // This must be the name the class registers at run time, letter for letter, as it is
        // compared as a string; that holds for CTObligueMercator27 too.
        const char* className;
        // Five rows share CTDoubleStereo, and only this code tells them apart: 0 for the plain
        // projection, 4 and 5 for the RD kinds, 11 and 12 for the Romanian ones.
        int variant;
    } systems[] = {
        {EPT_LAMBERT_CONFORMAL_CONIC_1SP, SystemWkt("lcc1sp_jamaica"), "CKRAVLambert1P", 0},
        {EPT_LAMBERT_CONFORMAL_CONIC_2SP, SystemWkt("lcc2sp_texas"), "CKRAVLambert2P", 0},
        {EPT_OBLIQUE_MERCATOR_83, SystemWkt("om83_alaska1"), "CTObliqueMercator", 0},
        {EPT_OBLIQUE_STEREOGRAPHIC, SystemWkt("sterea_rd"), "CTDoubleStereo", 0},
        {EPT_HOTINE_OBLIQUE_MERCATOR, SystemWkt("hotine_a_michigan"), "CTHotineObliqueMercator", 0},
        {EPT_STEREOGRAPHIC, SystemWkt("stere_oblique"), "CTStereographic", 0},
        {EPT_LAMBERT_CONFORMAL_CONIC_27, SystemWkt("lcc27_alaska10"), "CTLambertConic27", 0},
        {EPT_TRANSVERSE_MERCATOR_27, SystemWkt("tm27_arizona_east"), "CTTransverseMercator27", 0},
        {EPT_TRANSVERSE_MERCATOR_ALASKA_27, SystemWkt("tm27_alaska2"), "CTTransverseMercatorForAlaska27", 0},
        {EPT_OBLIQUE_MERCATOR_27, SystemWkt("om27_alaska1"), "CTObligueMercator27", 0},
        {EPT_GROUND_SYSTEM, GroundToTarget(46.52, 7.53), "CTGround", 0},
        {EPT_GROUND_SYSTEM_AZIMUTH, GroundAlong(12.0), "CTGroundAzimuth", 0},
        {EPT_OBLIQUE_STEREOGRAPHIC_RD2000, AmersfoortWith(L"Oblique_Stereographic_RD2000"), "CTDoubleStereo", 4},
        {EPT_OBLIQUE_STEREOGRAPHIC_RD2004, AmersfoortWith(L"Oblique_Stereographic_RD2004"), "CTDoubleStereo", 5},
        {EPT_OBLIQUE_MERCATOR, SystemWkt("hotine_b_borneo"), "KRAVObliqueMercator", 0},
        {EPT_LAMBERT_CONFORMAL_CONIC_2SP_BELGIUM, SystemWkt("belgian72"), "CKRAVLambert2PBelgium", 0},
        {EPT_CASSINI_SOLDNER, SystemWkt("cassini_trinidad"), "KRAVCassiniSoldner", 0},
        {EPT_OBLIQUE_MERCATOR_HD72, SystemWkt("eov_hd72"), "KRAVObliqueMercatorHD72", 0},
        {EPT_KROVAK, SystemWkt("krovak_sjtsk"), "CKRAVObliqueConicConformal", 0},
        {EPT_OBLIQUE_STEREOGRAPHIC_SP1930, StereoRomania(L"Oblique_Stereographic_SP1930"), "CTDoubleStereo", 11},
        {EPT_OBLIQUE_STEREOGRAPHIC_SP1970, StereoRomania(L"Oblique_Stereographic_SP1970"), "CTDoubleStereo", 12},
    };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.className);
        StartedProjection started(system.wkt);
        ASSERT_EQ(started.ok, 1);
        // The name must match exactly, so a base or derived class made by mistake fails here,
        // while the IsKindOf check below accepts any class derived from CKRAVLatLongProj.
        EXPECT_STREQ(started.projection->GetRuntimeClass()->m_lpszClassName, system.className);
        EXPECT_TRUE(started.projection->IsKindOf(KRAV_RUNTIME_CLASS(CKRAVLatLongProj)));
        EXPECT_EQ(started.projection->m_variant, system.variant);
    }
    // A projection name outside the table must be refused at the start, with ok left at 0, and not
    // be replaced by some default projection.
    StartedProjection unknown(Projected(L"", Wgs84(), L"Equal_Area_Of_Nowhere", L"PARAMETER[\"false_easting\",0]"));
    EXPECT_EQ(unknown.ok, 0);
}

} // namespace
