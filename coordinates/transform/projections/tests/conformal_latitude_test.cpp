// The geodetic latitude from the tangent of the conformal latitude, which the Krovak and double
// stereographic inverses take: against a long-double solution at seeded latitudes by region, on
// the ellipsoids those systems use and a few others.
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// tan of the conformal latitude of phi: sinh(asinh(tan phi) - e atanh(e sin phi)).
long double ConformalTangent(long double phi, long double e) {
    return std::sinh(std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi)));
}

// The latitude whose conformal tangent is taup, by bisection in long double (slow and sure).
long double ExactLatitude(long double taup, long double e) {
    long double low = -krav::kHalfPi, high = krav::kHalfPi;
    for (int i = 0; i < 200; ++i) {
        const long double middle = (low + high) / 2;
        (ConformalTangent(middle, e) < taup ? low : high) = middle;
    }
    return (low + high) / 2;
}

TEST(ConformalLatitude, gives_the_geodetic_latitude_to_its_rounding_by_region_and_ellipsoid) {
    struct Ellipsoid {
        const char* name;
        double a, inverseFlattening;
    };
    const Ellipsoid ellipsoids[] = {{"Bessel 1841", 6377397.155, 299.1528128},
                                    {"GRS 1980", 6378137.0, 298.257222101},
                                    {"Clarke 1880", 6378249.145, 293.465},
                                    {"International 1924", 6378388.0, 297.0}};
    struct Region {
        const char* name;
        double latitude0, latitude1; // degrees
    };
    const Region regions[] = {{"equator", -1.0, 1.0},          {"mid-latitudes", 30.0, 60.0},
                              {"southern", -60.0, -20.0},      {"high latitudes", 60.0, 89.0},
                              {"near the poles", 89.9, 89.99999}, {"south pole", -89.99999, -89.9}};
    std::mt19937_64 random(5514);
    for (const Ellipsoid& ellipsoid : ellipsoids) {
        const double f = 1.0 / ellipsoid.inverseFlattening, e = std::sqrt(f * (2.0 - f));
        for (const Region& region : regions) {
            std::uniform_real_distribution<double> latitudes(region.latitude0, region.latitude1);
            for (int i = 0; i < 300; ++i) {
                const double taup = static_cast<double>(ConformalTangent(latitudes(random) * krav::kDegToRad, e));
                const double phi = std::atan(krav::TangentFromConformalTangent(taup, e));
                const long double exact = ExactLatitude(taup, e);
                // Within a unit and a half in the last place of the latitude: 0.3 to 2.1 nm on the ground.
                EXPECT_LE(std::fabs(phi - exact) * ellipsoid.a, 1.5 * ellipsoid.a * std::ldexp(1.0, -52) *
                                                                    std::max(std::fabs(phi), 0.25))
                    << ellipsoid.name << ", " << region.name << ": tan chi " << taup;
            }
        }
    }
    // The poles and the equator are their own conformal latitude.
    EXPECT_EQ(krav::TangentFromConformalTangent(0.0, 0.08), 0.0);
    EXPECT_EQ(std::atan(krav::TangentFromConformalTangent(1e300, 0.08)), krav::kHalfPi);
    EXPECT_EQ(std::atan(krav::TangentFromConformalTangent(-1e300, 0.08)), -krav::kHalfPi);
}

} // namespace
