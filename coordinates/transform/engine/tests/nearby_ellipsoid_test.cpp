// The zero datum shift between WGS 84 and an ellipsoid next to it (GRS80), which the runtime takes
// by the first-order change of ellipsoid instead of the geocentric round trip: against a
// long-double round trip at seeded points by region, and against the double round trip it replaces
// (never farther from the exact value, the same where the equator rule decides).
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/wgs84.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kA = 6378137.0;
constexpr double kWgs84E2 = 0.0066943799901413165;
const double kGrs80F = 1.0 / 298.257222101;
const double kGrs80E2 = (2.0 - kGrs80F) * kGrs80F;

const wchar_t* const kGrs80Geog =
    L"GEOGCS[\"\",DATUM[\"Zero_shift_GRS80\",SPHEROID[\"GRS 1980\",6378137,298.257222101],TOWGS84[0,0,0,0,0,0,0]],"
    L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";

struct Geodetic {
    long double latitude, height;
};

// The same point on the other ellipsoid, in long double: geocentric form, then a fixed-point
// solution run to convergence.
Geodetic ExactOnOther(long double e2From, long double e2To, long double latitude, long double longitude,
                      long double height) {
    const long double s = std::sin(latitude), n = kA / std::sqrt(1 - e2From * s * s);
    const long double x = (n + height) * std::cos(latitude) * std::cos(longitude);
    const long double y = (n + height) * std::cos(latitude) * std::sin(longitude);
    const long double z = ((1 - e2From) * n + height) * s;
    const long double p = std::sqrt(x * x + y * y);
    long double phi = latitude;
    for (int i = 0; i < 20; ++i) {
        const long double sp = std::sin(phi), np = kA / std::sqrt(1 - e2To * sp * sp);
        const long double h = std::fabs(std::cos(phi)) > 0.5L ? p / std::cos(phi) - np : z / sp - np * (1 - e2To);
        phi = std::atan2(z, p * (1 - e2To * np / (np + h)));
    }
    const long double sp = std::sin(phi);
    return {phi, p * std::cos(phi) + z * sp - kA * std::sqrt(1 - e2To * sp * sp)};
}

// The double geocentric round trip the runtime took before.
Geodetic RoundTrip(double e2From, double e2To, double latitude, double longitude, double height) {
    double x, y, z, phi, lambda, h;
    krav::GeodeticToGeocentric(kA, e2From, latitude, longitude, height, x, y, z);
    krav::GeocentricToGeodetic(kA, e2To, x, y, z, phi, lambda, h);
    return {phi, h};
}

struct Region {
    const char* name;
    double latitude0, latitude1; // degrees
    double height0, height1;     // metres
};

const Region kRegions[] = {
    {"near the equator", 0.0001, 1.0, -100.0, 100.0},   {"mid-latitudes", 30.0, 60.0, 0.0, 3000.0},
    {"southern", -60.0, -20.0, -50.0, 9000.0},          {"high latitudes", 60.0, 89.0, 0.0, 500.0},
    {"at the poles", 89.999, 90.0, -10.0, 10.0},        {"south pole", -90.0, -89.999, 0.0, 3000.0},
    {"aircraft heights", 40.0, 50.0, 9000.0, 100000.0},
};

struct Started {
    CTULMCoordinateSystemFactory factory;
    CKRAVCoordinateSystem runtime;
    bool ok = runtime.StartTransfo(factory.CreateFromWKT(kGrs80Geog)) == 1;
};

// Latitude error in metres on the ground.
double Metres(double latitude, long double exact) {
    return static_cast<double>(std::fabs(latitude - exact)) * kA;
}

TEST(NearbyEllipsoid, matches_a_long_double_round_trip_both_ways_and_is_never_farther_than_the_double_one) {
    Started s;
    ASSERT_TRUE(s.ok);
    std::mt19937_64 random(1616);
    std::uniform_real_distribution<double> longitudes(-3.14159, 3.14159);
    for (const Region& region : kRegions) {
        std::uniform_real_distribution<double> latitudes(region.latitude0, region.latitude1),
            heights(region.height0, region.height1);
        for (int i = 0; i < 2000; ++i) {
            const double latitude = latitudes(random) * krav::kDegToRad, longitude = longitudes(random);
            const double height = heights(random);
            for (const bool intoWgs84 : {false, true}) {
                const double e2From = intoWgs84 ? kGrs80E2 : kWgs84E2, e2To = intoWgs84 ? kWgs84E2 : kGrs80E2;
                CKRAVGeoPos in(latitude, longitude, height), out;
                if (intoWgs84) {
                    ASSERT_EQ(s.runtime.TransIntoLGWGS84IUnit(in, out), 1);
                } else {
                    CKRAVGeoPosTrans local;
                    ASSERT_EQ(s.runtime.TransFromLGWGS84IUnit(in, local), 1);
                    // A system without a vertical part keeps the local height in the record only.
                    out = CKRAVGeoPos(local.Get(KRAV_LOCAL_LATITUDE), local.Get(KRAV_LOCAL_LONGITUDE),
                                      local.Get(KRAV_LOCAL_HEIGHT));
                }
                const Geodetic exact = ExactOnOther(e2From, e2To, latitude, longitude, height);
                const Geodetic before = RoundTrip(e2From, e2To, latitude, longitude, height);
                SCOPED_TRACE(::testing::Message() << region.name << (intoWgs84 ? " into" : " from") << " WGS 84 at "
                                                  << latitude << " " << longitude << " " << height);
                EXPECT_EQ(out.y, longitude);
                // Half a unit in the last place of the latitude is 0.7 nm at the poles.
                EXPECT_LE(Metres(out.x, exact.latitude), 0.75e-9);
                EXPECT_LE(Metres(out.x, exact.latitude), Metres(before.latitude, exact.latitude) + 1e-12);
                EXPECT_LE(std::fabs(out.z - exact.height), 1e-10);
                EXPECT_LE(std::fabs(out.z - exact.height), std::fabs(before.height - exact.height) + 1e-12);
            }
        }
    }
}

TEST(NearbyEllipsoid, leaves_points_the_round_trip_puts_on_the_equator_to_it) {
    Started s;
    ASSERT_TRUE(s.ok);
    // |Z| <= 1e-5 m is latitude 0 by the round trip's own rule; the first-order change would keep them off it.
    for (const double latitude : {0.0, 1e-13, -1e-12, 1.5e-12}) {
        CKRAVGeoPos wgs(latitude, 0.3, 25.0), back;
        CKRAVGeoPosTrans local;
        ASSERT_EQ(s.runtime.TransFromLGWGS84IUnit(wgs, local), 1);
        const Geodetic from = RoundTrip(kWgs84E2, kGrs80E2, latitude, 0.3, 25.0);
        EXPECT_EQ(local.Get(KRAV_LOCAL_LATITUDE), from.latitude) << latitude;
        EXPECT_EQ(local.Get(KRAV_LOCAL_HEIGHT), from.height) << latitude;
        ASSERT_EQ(s.runtime.TransIntoLGWGS84IUnit(wgs, back), 1);
        const Geodetic into = RoundTrip(kGrs80E2, kWgs84E2, latitude, 0.3, 25.0);
        EXPECT_EQ(back.x, into.latitude) << latitude;
        EXPECT_EQ(back.z, into.height) << latitude;
    }
}

} // namespace
