// The worked examples of IOGP Guidance Note 7-2 (Coordinate Conversions and Transformations
// including Formulas), forward to within half a unit of the last printed digit and inverse back to
// the printed point, and the behaviour every projection family promises at its own edges.
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/tests/projection_fixture.h"
#include "coordinates/transform/projections/tests/projection_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using projection_test::Dms;
using projection_test::Geographic;
using projection_test::GroundDistance;
using projection_test::Projected;
using projection_test::StartedProjection;
using projection_test::SystemWkt;

// 1200 / 3937 metres: the printed easting 2963503.91 ft of the Texas example becomes 903277.798 m.
constexpr double kUsFoot = 0.3048006096012192;
// One hundredth of a Clarke chain. The Trinidad false values are round numbers in this unit:
// 430000 links make 86501.46392052 m and 325000 links make 65379.0134283 m.
constexpr double kClarkeLink = 0.201166195164;

// One worked example: where the point lies, what the grid shows, and how far the printed digits
// can be trusted.
struct PublishedExample {
    const char* key;
    double latitude, longitude; // degrees
    // In the order of the system's own axes: easting and northing, but southing and westing for
    // Krovak.
    double first, second;       // metres
    // 255966.58 is printed to the centimetre, so it allows 0.005 m; the Texas values are printed
    // to a hundredth of a foot, so their 0.005 is converted to metres as well.
    double halfUnit;            // metres: half a unit of the last printed digit
    const char* source;
};

// Grid values as printed, converted to metres where the example is in another unit.
const PublishedExample kExamples[] = {
    {"lcc1sp_jamaica", Dms(17, 55, 55.80), Dms(-76, 56, 37.26), 255966.58, 142493.51, 0.005,
     "LCC 1SP, Jamaica 1969 / Jamaica National Grid (EPSG:24200)"},
    {"lcc2sp_texas", 28.5, -96.0, 2963503.91 * kUsFoot, 254759.80 * kUsFoot, 0.005 * kUsFoot,
     "LCC 2SP, NAD27 / Texas South Central (EPSG:32040), US survey feet"},
    {"belgian72", Dms(50, 40, 46.461), Dms(5, 48, 26.533), 251763.20, 153034.13, 0.005,
     "LCC 2SP Belgium, Belge 1972 / Belge Lambert 72 (EPSG:31300)"},
    {"hotine_b_borneo", Dms(5, 23, 14.1129), Dms(115, 48, 19.8196), 679245.73, 596562.78, 0.005,
     "Hotine oblique Mercator variant B, Timbalai 1948 / RSO Borneo (EPSG:29873)"},
    {"sterea_rd", 53.0, 6.0, 196105.283, 557057.739, 0.0005, "Oblique stereographic, Amersfoort / RD New (EPSG:28992)"},
    {"stere_ups_north", 73.0, 44.0, 3320416.75, 632668.43, 0.005,
     "Polar stereographic variant A, WGS 84 / UPS North (EPSG:32661)"},
    {"cassini_trinidad", 10.0, -62.0, 66644.94 * kClarkeLink, 82536.22 * kClarkeLink, 0.005 * kClarkeLink,
     "Cassini-Soldner, Trinidad 1903 / Trinidad Grid (EPSG:30200), Clarke's links"},
    // Southing and westing of the published example point, with the digits of PROJ (cs2cs on the
    // EPSG:5513 definition) held to half a millimetre.
    {"krovak_sjtsk", Dms(50, 12, 32.442), Dms(16, 50, 59.179), 1050538.6308, 568990.9954, 0.0005,
     "Krovak, S-JTSK / Krovak (EPSG:5513)"},
};

// Every row gets a freshly started system, so no state passes from one example to the next. A
// failed ASSERT leaves the whole test, not just the row, because the conversions below would use a
// projection that may be null.
TEST(PublishedExamples, forward_and_inverse_reproduce_the_guidance_note) {
    for (const PublishedExample& example : kExamples) {
        SCOPED_TRACE(example.source);
        StartedProjection started(SystemWkt(example.key));
        ASSERT_EQ(started.ok, 1);
        double first, second;
        started.Forward(example.latitude, example.longitude, first, second);
        EXPECT_NEAR(first, example.first, example.halfUnit);
        EXPECT_NEAR(second, example.second, example.halfUnit);
        double latitude, longitude;
        // The inverse starts from the printed grid values, not from the computed ones, so an error
        // in the forward direction cannot cancel itself here.
        started.Inverse(example.first, example.second, latitude, longitude);
        // Each printed coordinate may be off by half a unit, together up to 1.41 half units along
        // the diagonal; with 0.005 m that is 0.0071 m, inside the 0.010 m allowed.
        EXPECT_LT(GroundDistance(latitude, longitude, example.latitude, example.longitude), 2.0 * example.halfUnit);
    }
}

// At its origin a projection gives its false values, no convergence and its own scale, and the
// false values invert to the origin.
struct OriginCase {
    // Key of the system; the numbers beside it repeat that system's own parameters.
    const char* key;
    // A negative scale means that the scale is not compared for this system.
    double latitude, longitude, first, second, scale;
};

// These values have to stay equal, digit for digit, to the parameters in the systems table: the
// grid is compared to a micrometre, so even a rounded latitude would show.
const OriginCase kOrigins[] = {
    {"lcc1sp_jamaica", 18.0, -77.0, 250000.0, 150000.0, 1.0},
    {"sterea_rd", 52.1561605555556, 5.38763888888889, 155000.0, 463000.0, 0.9999079},
    {"stere_oblique", 45.0, 10.0, 500000.0, 300000.0, 0.9999},
    {"lcc2sp_texas", 27.8333333333333, -99.0, 609601.219202438, 0.0, -1.0},
};

TEST(ProjectionOrigin, origin_maps_to_the_false_values_and_back) {
    for (const OriginCase& c : kOrigins) {
        SCOPED_TRACE(c.key);
        StartedProjection started(SystemWkt(c.key));
        ASSERT_EQ(started.ok, 1);
        double first, second;
        started.Forward(c.latitude, c.longitude, first, second);
        EXPECT_NEAR(first, c.first, 1e-6);
        EXPECT_NEAR(second, c.second, 1e-6);
        EXPECT_NEAR(started.Convergence(), 0.0, 1e-9);
        // The Texas cone has two standard parallels, 28.38 and 30.28 degrees, and its origin at
        // 27.83 lies outside them. The scale there is no parameter but a computed value above 1,
        // so its row carries -1 and skips this check.
        if (c.scale > 0.0) {
            EXPECT_NEAR(started.Scale(), c.scale, 1e-9);
        }
        double latitude, longitude;
        started.Inverse(c.first, c.second, latitude, longitude);
        // 1e-9 degrees is about 0.1 mm on the ground.
        EXPECT_NEAR(latitude, c.latitude, 1e-9);
        EXPECT_NEAR(longitude, c.longitude, 1e-9);
    }
}

// These two stand apart from the table above because their checks differ: Cassini is compared by
// position only, and EOV needs wider limits and stores neither factor.
TEST(ProjectionOrigin, cassini_and_eov_origins) {
    StartedProjection cassini(SystemWkt("cassini_trinidad"));
    ASSERT_EQ(cassini.ok, 1);
    double first, second;
    cassini.Forward(10.4416666666667, -61.3333333333333, first, second);
    EXPECT_NEAR(first, 86501.46392052, 1e-6);
    EXPECT_NEAR(second, 65379.0134283, 1e-6);

    // The EOV centre: the built-in series, with their rounded constants, place it 1.3 mm south of
    // the false origin.
    StartedProjection eov(SystemWkt("eov_hd72"));
    // Checked before the conversions, and before m_got is read straight from the projection
    // object.
    ASSERT_EQ(eov.ok, 1);
    eov.Forward(47.1443937222222, 19.0485717777778, first, second);
    EXPECT_NEAR(first, 650000.0, 0.001);
    // Just wide enough for the 1.3 mm the series are off in northing; the easting above keeps to 1
    // mm.
    EXPECT_NEAR(second, 200000.0, 0.0015);
    // m_got tells whether a result was stored at all. A zero in m_value alone could not be told
    // apart from a convergence that really is zero.
    EXPECT_EQ(eov.projection->m_got[KRAV_CONVERGENCE], 0) << "EOV computes no convergence";
    EXPECT_EQ(eov.projection->m_got[KRAV_POINT_SCALE], 0);
}

// A longitude 181 degrees from the meridian is the one 179 degrees the other way.
TEST(ProjectionLongitude, differences_beyond_half_a_turn_wrap) {
    // The latitudes are chosen per system; the longitudes are formed from the meridian in the
    // loop.
    const struct {
        const char* key;
        double latitude, meridian;
    } cases[] = {
        {"lcc1sp_jamaica", 18.0, -77.0},
        {"stere_ups_north", 80.0, 0.0},
        {"om83_alaska1", 57.0, -133.666666666667},
        {"hotine_a_michigan", 45.0, -86.0},
        {"cassini_trinidad", 10.5, -61.3333333333333},
        {"krovak_sjtsk", 49.5, 24.8333333333333},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        StartedProjection started(SystemWkt(c.key));
        ASSERT_EQ(started.ok, 1);
        double e1, n1, e2, n2;
        // The two inputs are one place written a full turn apart. For Jamaica they are 104 and
        // -256 degrees, so the differences from the meridian are 181 and -179, and only the first
        // has to be wrapped.
        started.Forward(c.latitude, c.meridian + 181.0, e1, n1);
        started.Forward(c.latitude, c.meridian - 179.0, e2, n2);
        // So far from its meridian a projection may have no finite grid value; such a row has
        // nothing to compare.
        if (std::isfinite(e2)) {
            EXPECT_NEAR(e1, e2, 1e-6);
            EXPECT_NEAR(n1, n2, 1e-6);
        }
    }
}

// Systems lacking a parameter of their table, or otherwise unusable, do not start.
TEST(ProjectionStart, incomplete_systems_fail_to_start) {
    // The ellipsoids are written out here because the constants of the systems table are private
    // to it.
    const std::wstring clarke = Geographic(L"Clarke_1866_States", 6378206.4, 294.978698213898);
    const std::wstring wgs = Geographic(L"WGS_1984", 6378137.0, 298.257223563);
    const struct {
        const char* label;
        std::wstring wkt;
    } cases[] = {
        {"Transverse_Mercator_27 without T6",
         Projected(L"", clarke, L"Transverse_Mercator_27",
                   L"PARAMETER[\"T1\",500000],PARAMETER[\"T2\",396600],PARAMETER[\"T3\",1852],PARAMETER[\"T4\",16.6],"
                   L"PARAMETER[\"T5\",0.9999]")},
        {"Lambert_Conformal_Conic_2SP without standard_parallel_2",
         Projected(
             L"", wgs, L"Lambert_Conformal_Conic_2SP",
             L"PARAMETER[\"latitude_of_origin\",40],PARAMETER[\"central_meridian\",0],"
             L"PARAMETER[\"standard_parallel_1\",45],PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0]")},
        {"Krovak without pseudo_standard_parallel_1",
         Projected(L"", wgs, L"Krovak",
                   L"PARAMETER[\"latitude_of_center\",49.5],PARAMETER[\"longitude_of_center\",24.8],"
                   L"PARAMETER[\"scale_factor\",0.9999],PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],"
                   L"PARAMETER[\"azimuth\",30.3]")},
        {"Ground_System whose target is its origin",
         Projected(L"", wgs, L"Ground_System",
                   L"PARAMETER[\"latitude_of_origin\",46],PARAMETER[\"longitude_of_origin\",7],"
                   L"PARAMETER[\"height_of_origin\",500],PARAMETER[\"ground_easting\",1000],"
                   L"PARAMETER[\"ground_northing\",2000],PARAMETER[\"latitude_of_target\",46],"
                   L"PARAMETER[\"longitude_of_target\",7],PARAMETER[\"height_of_target\",500]")},
        {"Oblique_Mercator_HD72 without false_northing",
         Projected(L"", wgs, L"Oblique_Mercator_HD72", L"PARAMETER[\"false_easting\",650000]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StartedProjection started(c.wkt);
        // ok is 0 both when the factory rejects the text and when StartTransfo refuses the system,
        // so either counts as not starting. Nothing here touches the projection, which allows
        // EXPECT and lets the remaining cases run.
        EXPECT_EQ(started.ok, 0);
    }
}

// The northern part looks at the meridian where the longitude jumps, the southern part at what one
// conversion leaves behind for the next.
TEST(CTStereographic, polar_aspects_keep_the_far_meridian_and_their_parameters) {
    StartedProjection north(SystemWkt("stere_ups_north"));
    ASSERT_EQ(north.ok, 1);
    double e, n, latitude, longitude;
    // The meridian opposite the central one lies on the positive y axis and inverts to itself.
    north.Forward(80.0, 180.0, e, n);
    // On the central meridian's line x is zero, which leaves just the false easting.
    EXPECT_NEAR(e, 2000000.0, 1e-6);
    EXPECT_GT(n, 2000000.0);
    north.Inverse(e, n, latitude, longitude);
    // 180 and -180 name the same meridian, so only the size of the angle is compared.
    EXPECT_NEAR(std::fabs(longitude), 180.0, 1e-9);

    // The south aspect mirrors its state for each point only: twice the same point, same result.
    StartedProjection south(SystemWkt("stere_ups_south"));
    ASSERT_EQ(south.ok, 1);
    double e1, n1, e2, n2;
    south.Forward(-75.0, 30.0, e1, n1);
    south.Forward(-75.0, 30.0, e2, n2);
    // Exact equality is intended: the same arithmetic on the same state gives the same bits, and a
    // sign left flipped by the first call would change the second. The inverse that follows runs
    // on that same object.
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(n1, n2);
    south.Inverse(e1, n1, latitude, longitude);
    EXPECT_NEAR(latitude, -75.0, 1e-9);
    EXPECT_NEAR(longitude, 30.0, 1e-9);
}

// Variants A and B differ only in where the false values apply. The test measures the centre in
// variant A with zero false values, gives those coordinates to variant B, and expects one grid
// from both.
TEST(KRAVObliqueMercator, centre_origin_matches_the_natural_origin_form_shifted) {
    StartedProjection b(SystemWkt("hotine_b_borneo"));
    ASSERT_EQ(b.ok, 1);
    double e, n;
    b.Forward(4.0, 115.0, e, n);
    EXPECT_NEAR(e, 590476.87, 1e-6) << "the centre maps to the false values";
    EXPECT_NEAR(n, 442857.65, 1e-6);

    // Variant A of the same projection with its false values: the centre's grid coordinates there
    // as variant B's false values give variant B's grid everywhere.
    const std::wstring everest = Geographic(L"Timbalai_1948", 6377298.556, 300.8017);
    // The list ends in a comma because each variant appends its own false values to it.
    const wchar_t* common = L"PARAMETER[\"latitude_of_center\",4],PARAMETER[\"longitude_of_center\",115],"
                            L"PARAMETER[\"scale_factor\",0.99984],PARAMETER[\"azimuth\",53.3158204722222],"
                            L"PARAMETER[\"rectified_grid_angle\",53.1301023611111],";
    StartedProjection a(
        Projected(L"A", everest, L"Hotine_Oblique_Mercator",
                  std::wstring(common) + L"PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0]"));
    ASSERT_EQ(a.ok, 1);
    double ec, nc;
    a.Forward(4.0, 115.0, ec, nc);
    wchar_t falseValues[128];
    // Ten decimals keep the rounding far below the micrometre compared later. The text takes about
    // 90 of the 128 characters.
    std::swprintf(falseValues, 128, L"PARAMETER[\"false_easting\",%.10f],PARAMETER[\"false_northing\",%.10f]", ec, nc);
    StartedProjection shifted(Projected(L"B", everest, L"Oblique_Mercator", std::wstring(common) + falseValues));
    ASSERT_EQ(shifted.ok, 1);
    // Points on both sides of the centre show that the shift is constant over the grid and not
    // merely right at the centre.
    for (const double longitude : {113.0, 115.5, 117.0}) {
        double ea, na, eb, nb;
        a.Forward(5.0, longitude, ea, na);
        shifted.Forward(5.0, longitude, eb, nb);
        EXPECT_NEAR(ea, eb, 1e-6);
        EXPECT_NEAR(na, nb, 1e-6);
    }
}

// Two points are enough here: the centre, where scale and direction are known from the parameters,
// and a point off it, for the sign and size of the convergence.
TEST(CTObliqueMercator, alaska_zone_one_scale_and_convergence) {
    StartedProjection zone(SystemWkt("om83_alaska1"));
    ASSERT_EQ(zone.ok, 1);
    double e, n;
    zone.Forward(57.0, -133.666666666667, e, n);
    EXPECT_NEAR(zone.Scale(), 0.9999, 1e-9) << "the centre lies on the initial line";
    // An offset of length u along the azimuth has the east part u sin and the north part u cos, so
    // multiplying crosswise gives equal products whatever u is. The plus in the second factor
    // removes the false northing of -5000000.
    EXPECT_NEAR((e - 5000000.0) * std::cos(-36.8698976458441 * krav::kDegToRad),
                (n + 5000000.0) * std::sin(-36.8698976458441 * krav::kDegToRad), 1e-6);
    zone.Forward(55.0, -131.0, e, n);
    EXPECT_LT(zone.Scale(), 1.0);
    // Convergence is roughly the longitude difference times the sine of the latitude: the point
    // lies 2.67 degrees east of the centre, and 2.67 times sin 56 is about 2.2.
    EXPECT_NEAR(zone.Convergence(), 2.2, 0.2);
}

TEST(CTObligueMercator27, alaska_zone_one_centre_scale_and_convergence) {
    StartedProjection zone(SystemWkt("om27_alaska1"));
    ASSERT_EQ(zone.ok, 1);
    double e, n;
    // 40.2 minutes lie 0.2 minutes, or 0.00333 degrees, west of 133 degrees 40 minutes. Times sin
    // 57 that is 0.0028, negative to the west, which is the convergence expected below.
    zone.Forward(57.0, -(133.0 + 40.2 / 60.0), e, n);
    EXPECT_NEAR(zone.Scale(), 0.9999, 1e-9);
    EXPECT_NEAR(zone.Convergence(), -0.0028, 0.0005);
    // The way back computes the convergence of the point it arrives at.
    const double forwardConvergence = zone.Convergence();
    double latitude, longitude;
    // Inverse writes over the stored convergence, hence the copy taken before it.
    zone.Inverse(e, n, latitude, longitude);
    EXPECT_NEAR(zone.Convergence(), forwardConvergence, 1e-9);
}

TEST(CKRAVObliqueConicConformal, stores_no_convergence_and_unit_scale) {
    StartedProjection krovak(SystemWkt("krovak_sjtsk"));
    ASSERT_EQ(krovak.ok, 1);
    double first, second, latitude, longitude;
    krovak.Forward(49.0, 15.0, first, second);
    // The comparison is exact because the class stores fixed values here, 0 and 1, rather than
    // computing them; the inverse has to leave the same scale.
    EXPECT_EQ(krovak.Convergence(), 0.0);
    EXPECT_EQ(krovak.Scale(), 1.0);
    krovak.Inverse(first, second, latitude, longitude);
    EXPECT_EQ(krovak.Scale(), 1.0);
    EXPECT_NEAR(latitude, 49.0, 1e-10);
}

// Both classes take their constants in US survey feet and seconds of arc, while the grid comes out
// in metres.
TEST(CTTransverseMercator27, central_meridian_gives_the_easting_constant_and_zone_scale) {
    const struct {
        const char* key;
        // The easting is the 500000 ft constant in metres, 152400.3048. The scale is T5 for
        // Arizona; the Alaska entry passes only C and CM, so there it comes from the class itself.
        double meridian, easting, scale;
    } cases[] = {
        {"tm27_arizona_east", -(110.0 + 10.0 / 60.0), 500000.0 * 0.30480060960122, 0.9999},
        {"tm27_alaska2", -142.0, 500000.0 * 0.30480060960122, 0.9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        StartedProjection zone(SystemWkt(c.key));
        ASSERT_EQ(zone.ok, 1);
        double e, n;
        // Latitude 58 lies far outside Arizona, but on the central meridian easting, convergence
        // and scale do not depend on the latitude.
        zone.Forward(58.0, c.meridian, e, n);
        EXPECT_NEAR(e, c.easting, 1e-6);
        EXPECT_NEAR(zone.Convergence(), 0.0, 1e-12);
        EXPECT_NEAR(zone.Scale(), c.scale, 1e-12);
        // East of the meridian, the way back stores the convergence the way out stored.
        zone.Forward(58.0, c.meridian + 1.0, e, n);
        const double out = zone.Convergence();
        double latitude, longitude;
        zone.Inverse(e, n, latitude, longitude);
        EXPECT_NEAR(zone.Convergence(), out, 1e-6);
        // North of the equator, a point east of the meridian has a positive convergence; this
        // catches a sign that is wrong in both directions alike.
        EXPECT_GT(out, 0.0);
    }
}

// L2 counts seconds of arc west of Greenwich as positive: 633600 / 3600 is 176, the meridian
// entered below as -176.
TEST(CTLambertConic27, alaska_zone_ten_meridian_and_round_trip) {
    StartedProjection zone(SystemWkt("lcc27_alaska10"));
    ASSERT_EQ(zone.ok, 1);
    double e, n, latitude, longitude;
    zone.Forward(52.0, -176.0, e, n);
    // On the central meridian only L1 remains: 3000000 ft are 914401.8288 m.
    EXPECT_NEAR(e, 3000000.0 * 0.3048006096012, 1e-6);
    EXPECT_NEAR(zone.Convergence(), 0.0, 1e-12);
    // Five degrees east of the meridian and off the first latitude, so that both coordinates take
    // part in the round trip.
    zone.Forward(53.5, -171.0, e, n);
    zone.Inverse(e, n, latitude, longitude);
    EXPECT_NEAR(latitude, 53.5, 1e-9);
    EXPECT_NEAR(longitude, -171.0, 1e-9);
}

} // namespace
