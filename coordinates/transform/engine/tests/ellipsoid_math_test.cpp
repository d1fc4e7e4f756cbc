/*
 * Checks the numeric core under the projections: grid azimuth, isometric latitude, geocentric to
 * geodetic conversion, and the reading of projection parameters from WKT. Expected values come
 * from closed forms, from round trips, or from a slower long double iteration that serves as the
 * reference. Angles are in radians except for the grid azimuth, which is in degrees.
 */
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/engine/wgs84.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(CKRAVLatLongProj, grid_azimuth_runs_clockwise_from_grid_north) {
    const CKRAVLatLongProj wgs84;
    struct Case {
        double dE, dN, azimuth;
    };
    // The azimuth behaves as atan2(dE, dN) brought into 0 to 360 degrees, so dE = -5, dN = 0 gives
    // 270 and not -90. Two coincident points give 0.
    const Case cases[] = {{0, 0, 0},  {0, 5, 0},    {0, -5, 180},  {5, 0, 90},  {-5, 0, 270},
                          {1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}};
    for (const Case& c : cases)
        EXPECT_NEAR(wgs84.GridAzimuth(100.0 + c.dE, 200.0 + c.dN, 100.0, 200.0), c.azimuth, 1e-9)
            << c.dE << " " << c.dN;
}

TEST(CKRAVLatLongProj, isometric_latitude_and_its_inverse_agree_and_keep_their_edge_values) {
    CKRAVLatLongProj wgs84;
    // The argument is the sine of the latitude, so 1.0 is the pole. The isometric latitude is
    // infinite there, and 1e99 is returned in its place.
    EXPECT_EQ(wgs84.IsometricLatitude(1.0), 1e99);
    EXPECT_EQ(wgs84.ConformalFromIsometric(0.0), 0.0);
    EXPECT_EQ(wgs84.LatitudeFromIsometric(0.0), 0.0);
    wgs84.InitLatitudeSeries(std::sin(0.5));
    // The origin's isometric latitude is stored by the set-up call, which also takes a sine and
    // not an angle.
    EXPECT_DOUBLE_EQ(wgs84.m_originIsometric, wgs84.IsometricLatitude(std::sin(0.5)));
    for (double phi : {-1.2, -0.4, 0.3, 0.9, 1.4})
        EXPECT_NEAR(wgs84.LatitudeFromIsometric(wgs84.IsometricLatitude(std::sin(phi))), phi, 1e-10) << phi;
    // The Horner form of the sine series is the plain sum.
    const double x = 0.7;
    EXPECT_NEAR(wgs84.SineSeries(0.1, 0.02, 0.003, 0.0004, x),
                0.1 * std::sin(2 * x) + 0.02 * std::sin(4 * x) + 0.003 * std::sin(6 * x) + 0.0004 * std::sin(8 * x),
                1e-15);
    // A difference of 181 degrees wraps to -179, the short way round.
    EXPECT_NEAR(NormalizeLongitudeDifference(181.0 * krav::kDegToRad, 0.0), -179.0 * krav::kDegToRad, 1e-12);
    // A tolerance of zero demands exactly 1.0.
    EXPECT_NEAR(wgs84.HeightScaleFactor(0.0, 0.0), 1.0, 0.0);
}

TEST(GeocentricToGeodetic, puts_points_near_the_equatorial_plane_exactly_on_the_equator_and_round_trips) {
    double latitude, longitude, height;
    // With z = 1e-5 m the point falls under the equatorial rule: latitude is exactly 0 and the
    // height is the distance from the axis less the radius, 6378237 - 6378137 = 100 m.
    krav::GeocentricToGeodetic(6378137.0, 0.0066943799901413165, 6378237.0, 0.0, 1e-5, latitude, longitude, height);
    EXPECT_EQ(latitude, 0.0);
    EXPECT_NEAR(height, 100.0, 1e-9);
    for (double phi : {-1.5, -0.6, 0.2, 1.1, 1.5707}) {
        const CKRAVGeoPos geographic(phi, 2.0, 321.0);
        CKRAVGeoPos geocentric, back;
        _KRAVLGWGS84ToWGS84(&geographic, &geocentric);
        _KRAVWGS84ToLGWGS84(&geocentric, &back);
        // 1e-11 rad is about 0.06 mm on the ground. The last latitude, 1.5707, lies roughly 600 m
        // from the pole.
        EXPECT_NEAR(back.x, phi, 1e-11) << phi;
        EXPECT_NEAR(back.y, 2.0, 1e-15);
        EXPECT_NEAR(back.z, 321.0, 1e-4);
    }
}

// The latitude and height of a geocentric point by iterating in long double until nothing moves.
void ExactGeodetic(long double a, long double e2, long double x, long double y, long double z, long double& latitude,
                   long double& height) {
    const long double p = std::sqrt(x * x + y * y);
    // This starting latitude is already exact for a point on the ellipsoid, so the loop only has
    // to correct for height.
    long double phi = std::atan2(z, p * (1 - e2));
    for (int i = 0; i < 60; ++i) {
        const long double s = std::sin(phi), n = a / std::sqrt(1 - e2 * s * s);
        // Dividing by the cosine fails near the poles and dividing by the sine fails near the
        // equator, so the formula changes where the cosine is 0.5, at 60 degrees of latitude.
        const long double h = std::fabs(std::cos(phi)) > 0.5L ? p / std::cos(phi) - n : z / s - n * (1 - e2);
        phi = std::atan2(z, p * (1 - e2 * n / (n + h)));
    }
    const long double s = std::sin(phi);
    latitude = phi;
    // This height has no division and holds at every latitude; at the pole p is 0 and it reduces
    // to |z| less the polar radius.
    height = p * std::cos(phi) + z * s - a * std::sqrt(1 - e2 * s * s);
}

TEST(GeocentricToGeodetic, is_exact_to_nanometres_from_10_km_below_the_surface_to_10_km_above_on_any_ellipsoid) {
    struct Ellipsoid {
        double a, inverseFlattening;
    };
    const Ellipsoid ellipsoids[] = {
        {6378137.0, 298.257223563}, {6377397.155, 299.1528128}, {6378206.4, 294.978698213898}, {6378388.0, 297.0}};
    // The fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> latitudes(-krav::kHalfPi, krav::kHalfPi), longitudes(-3.14159, 3.14159),
        heights(-10000.0, 10000.0);
    for (const Ellipsoid& e : ellipsoids) {
        const double f = 1.0 / e.inverseFlattening, e2 = f * (2.0 - f);
        for (int i = 0; i < 20000; ++i) {
            // This latitude is replaced for every tenth point, keeping only its sign. Point 10
            // lies 2^-1 rad from the pole, point 390 lies 2^-39 rad away, about 12 micrometres,
            // and point 400 is the pole itself.
            double phi = latitudes(random);
            // Every tenth point within a few millimetres to a few degrees of a pole, the pole itself included.
            if (i % 10 == 0)
                phi = std::copysign(krav::kHalfPi - (i % 400 == 0 ? 0.0 : std::ldexp(1.0, -(i / 10) % 40)), phi);
            double x, y, z, latitude, longitude, height;
            krav::GeodeticToGeocentric(e.a, e2, phi, longitudes(random), heights(random), x, y, z);
            krav::GeocentricToGeodetic(e.a, e2, x, y, z, latitude, longitude, height);
            long double exactLatitude, exactHeight;
            ExactGeodetic(e.a, e2, x, y, z, exactLatitude, exactHeight);
            // Up to this z the function answers latitude 0, while the reference may give up to
            // 1.6e-12 rad, far beyond the tolerance below.
            if (std::fabs(z) <= 1e-5)
                continue; // the equatorial plane's own rule
            // Dividing by the radius turns 5 nanometres on the ground into radians.
            ASSERT_NEAR(latitude, static_cast<double>(exactLatitude), 5e-9 / e.a) << e.a << " " << phi;
            ASSERT_NEAR(height, static_cast<double>(exactHeight), 5e-9) << e.a << " " << phi;
            ASSERT_EQ(longitude, std::atan2(y, x));
        }
    }
}

const CS_CoordinateSystem* ProjectedWith(CTULMCoordinateSystemFactory& factory, const wchar_t* parameters) {
    std::wstring wkt = L"PROJCS[\"P\",GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],"
                       L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
                       L"PROJECTION[\"Transverse_Mercator\"],";
    // The parameters go straight in front of the UNIT element, so each one has to end with a
    // comma.
    wkt += parameters;
    wkt += L"UNIT[\"Meters\",1]]";
    return factory.CreateFromWKT(wkt.c_str());
}

TEST(CKRAVProjection, reads_parameters_by_name_without_regard_to_case_and_counts_them) {
    CTULMCoordinateSystemFactory factory;
    double meridian = -1.0, scale = -1.0;
    // Each request holds a name, a destination and a factor applied to the value read. The factor
    // 2.0 makes the meridian 9 arrive as 18, which shows that it is applied.
    const KRAVParameterRequest requests[] = {{L"central_meridian", &meridian, 2.0}, {L"scale_factor", &scale, 1.0}};
    CKRAVProjection reader;

    const CS_CoordinateSystem* upper =
        ProjectedWith(factory, L"PARAMETER[\"CENTRAL_MERIDIAN\",9],PARAMETER[\"Scale_Factor\",0.9996],");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(reader.ReadParameters(upper, requests, 2), 1);
    EXPECT_EQ(meridian, 18.0);
    EXPECT_EQ(scale, 0.9996);

    // The earlier read left 18 here; a fresh marker shows whether the failing read writes to the
    // destination.
    meridian = -1.0;
    const CS_CoordinateSystem* missing = ProjectedWith(factory, L"PARAMETER[\"scale_factor\",0.5],");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(reader.ReadParameters(missing, requests, 2), 0);
    EXPECT_EQ(meridian, -1.0);

    const CS_CoordinateSystem* twice = ProjectedWith(
        factory, L"PARAMETER[\"central_meridian\",1],PARAMETER[\"central_meridian\",2],PARAMETER[\"scale_factor\",1],");
    ASSERT_NE(twice, nullptr);
    // A repeated parameter is refused even though every requested name is present.
    EXPECT_EQ(reader.ReadParameters(twice, requests, 2), 0);
}

} // namespace
