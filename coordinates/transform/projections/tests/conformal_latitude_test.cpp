// The Krovak and double stereographic projections through the Gauss sphere's conformal latitude
// (hyperbolic forms of its sine and cosine, the geodetic latitude from its tangent by Newton's
// method): against long-double evaluations of the methods' formulas at seeded points by region.
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/double_stereo.h"
#include "coordinates/transform/projections/krovak.h"
#include "coordinates/transform/projections/projection_support.h"
#include "coordinates/transform/projections/tests/projection_fixture.h"
#include "coordinates/transform/projections/tests/projection_systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// tan of the conformal latitude of phi: sinh(asinh(tan phi) - e atanh(e sin phi)).
long double ConformalTangent(long double phi, long double e) {
    // The argument of sinh is the isometric latitude. It is zero at the equator and grows steadily
    // towards the poles.
    return std::sinh(std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi)));
}

// The latitude whose conformal tangent is taup, by bisection in long double (slow and sure).
long double ExactLatitude(long double taup, long double e) {
    // Bisection works because the conformal tangent rises with latitude, so one comparison tells
    // which half holds the answer.
    long double low = -krav::kHalfPi, high = krav::kHalfPi;
    // 200 halvings shrink the interval far below long double spacing; the surplus rounds change
    // nothing.
    for (int i = 0; i < 200; ++i) {
        const long double middle = (low + high) / 2;
        (ConformalTangent(middle, e) < taup ? low : high) = middle;
    }
    return (low + high) / 2;
}

// Both sides start from the same rounded tangent, so the difference measures only the error of
// TangentFromConformalTangent and the final arc tangent.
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
    const Region regions[] = {
        {"equator", -1.0, 1.0},         {"mid-latitudes", 30.0, 60.0},      {"southern", -60.0, -20.0},
        {"high latitudes", 60.0, 89.0}, {"near the poles", 89.9, 89.99999}, {"south pole", -89.99999, -89.9}};
    // The fixed seed starts the same random sequence in each run, so a failure can be repeated.
    std::mt19937_64 random(5514);
    for (const Ellipsoid& ellipsoid : ellipsoids) {
        // The eccentricity follows from e^2 = f (2 - f). For Bessel 1841, f is about 0.0033428 and
        // e about 0.0817.
        const double f = 1.0 / ellipsoid.inverseFlattening, e = std::sqrt(f * (2.0 - f));
        for (const Region& region : regions) {
            std::uniform_real_distribution<double> latitudes(region.latitude0, region.latitude1);
            for (int i = 0; i < 300; ++i) {
                // Rounded to double before use. The exact latitude is then sought for this value
                // and not for the random latitude, which keeps the rounding out of the comparison.
                const double taup = static_cast<double>(ConformalTangent(latitudes(random) * krav::kDegToRad, e));
                const double phi = std::atan(krav::TangentFromConformalTangent(taup, e));
                const long double exact = ExactLatitude(taup, e);
                // Within a unit and a half in the last place of the latitude: 0.3 to 2.1 nm on the ground.
                EXPECT_LE(std::fabs(phi - exact) * ellipsoid.a,
                          1.5 * ellipsoid.a * std::ldexp(1.0, -52) * std::max(std::fabs(phi), 0.25))
                    << ellipsoid.name << ", " << region.name << ": tan chi " << taup;
            }
        }
    }
    // The poles and the equator are their own conformal latitude.
    EXPECT_EQ(krav::TangentFromConformalTangent(0.0, 0.08), 0.0);
    // The square of 1e300 exceeds the double range, so this also covers arguments that a plain
    // squaring would turn into infinity.
    EXPECT_EQ(std::atan(krav::TangentFromConformalTangent(1e300, 0.08)), krav::kHalfPi);
    EXPECT_EQ(std::atan(krav::TangentFromConformalTangent(-1e300, 0.08)), -krav::kHalfPi);
}

using Real = long double;

// The methods' formulas in long double on the started object's own constants.
struct KrovakReference {
    // The constants are read from the object under test, so the comparison shows errors in
    // evaluating the formulas but not in the constants. The object must outlive this reference.
    const CKRAVObliqueConicConformal& k;
    Real e() const { return k.m_e; }
    Real Isometric(Real phi) const { return std::asinh(std::tan(phi)) - e() * std::atanh(e() * std::sin(phi)); }
    // Goes from the ellipsoid to the sphere (U, V), turns the sphere to the cone's axis (T, D),
    // and lays the cone out as radius r and angle n D.
    void Forward(Real phi, Real lambda, Real& x, Real& y) const {
        const Real pi = 3.14159265358979323846264338327950288L;
        // A single turn brings the longitude difference back within half a turn, which suffices
        // for inputs less than one turn off.
        if (lambda - k.m_lambda0 > pi)
            lambda -= 2 * pi;
        if (lambda - k.m_lambda0 < -pi)
            lambda += 2 * pi;
        const Real B = k.m_B, alpha = k.m_alphaC, n = k.m_n;
        const Real U = 2 * std::atan(k.m_t0 * std::exp(B * Isometric(phi))) - pi / 2;
        // Counted positive to the west, which is why the result below is a westing.
        const Real V = B * (k.m_lambda0 - lambda);
        const Real T = std::asin(std::cos(alpha) * std::sin(U) + std::sin(alpha) * std::cos(U) * std::cos(V));
        const Real D = std::asin(std::cos(U) * std::sin(V) / std::cos(T));
        // At T equal to m_phiP the two powers cancel and r is m_r0; a larger T gives a smaller
        // radius.
        const Real r =
            k.m_r0 * std::pow(std::tan(pi / 4 + Real(k.m_phiP) / 2), n) / std::pow(std::tan(T / 2 + pi / 4), n);
        const Real southing = r * std::cos(n * D), westing = r * std::sin(n * D);
        // The false origin is added after rotation and axis scale, so Inverse has to remove it
        // first.
        x = k.m_xScale * (southing * k.m_cosRotation + westing * k.m_sinRotation) + k.m_falseEasting;
        y = k.m_yScale * (westing * k.m_cosRotation - southing * k.m_sinRotation) + k.m_falseNorthing;
    }
    // The latitude by bisection on the forward formula's U, the longitude from V.
    void Inverse(Real x, Real y, Real& phi, Real& lambda) const {
        const Real pi = 3.14159265358979323846264338327950288L;
        const Real tx = (x - k.m_falseEasting) / k.m_xScale, ty = (y - k.m_falseNorthing) / k.m_yScale;
        // The transpose of the rotation in Forward, so X is the southing and Y the westing again.
        const Real X = tx * k.m_cosRotation - ty * k.m_sinRotation, Y = tx * k.m_sinRotation + ty * k.m_cosRotation;
        const Real n = k.m_n, B = k.m_B, alpha = k.m_alphaC;
        // The one-argument arc tangent recovers n D only while X is positive, that is, for angles
        // within 90 degrees of the cone's axis.
        const Real D = std::atan(Y / X) / n;
        const Real r = std::sqrt(X * X + Y * Y);
        const Real T =
            2 * (std::atan(std::pow(Real(k.m_r0) / r, 1 / n) * std::tan(Real(k.m_phiP) / 2 + pi / 4)) - pi / 4);
        // The turn of Forward run backwards, hence the minus sign. The arc sine below likewise
        // assumes V within 90 degrees.
        const Real U = std::asin(std::cos(alpha) * std::sin(T) - std::sin(alpha) * std::cos(T) * std::cos(D));
        lambda = k.m_lambda0 - std::asin(std::cos(T) * std::sin(D) / std::cos(U)) / B;
        // The latitude has no closed form here, so it is bisected on U, which rises with latitude.
        // 100 halvings of pi leave about 2.5e-30 radians.
        Real low = -pi / 2, high = pi / 2;
        for (int i = 0; i < 100; ++i) {
            const Real middle = (low + high) / 2;
            (2 * std::atan(k.m_t0 * std::exp(B * Isometric(middle))) - pi / 2 < U ? low : high) = middle;
        }
        phi = (low + high) / 2;
    }
};

// Like the Krovak reference it borrows the object's constants, and its inverse bisects instead of
// using Newton's method, so the two inverses share no iteration.
struct DoubleStereoReference {
    const CTDoubleStereo& d;
    Real e() const { return d.m_e; }
    // Conformal latitude on the sphere: the isometric latitude is scaled by m_n and shifted
    // through the factor m_c.
    Real Chi(Real phi) const {
        const Real pi = 3.14159265358979323846264338327950288L;
        return 2 * std::atan(d.m_c *
                             std::exp(d.m_n * (std::asinh(std::tan(phi)) - e() * std::atanh(e() * std::sin(phi))))) -
               pi / 2;
    }
    void Forward(Real phi, Real lambda, Real& x, Real& y) const {
        // m_Lambda0 is already a longitude on the sphere, so only lambda is multiplied by m_n.
        // Inverse adds it back before dividing.
        const Real chi = Chi(phi), L = d.m_n * lambda - d.m_Lambda0;
        // At the origin chi is chi0 and L is 0, so the denominator is 2, K is R k0, and the point
        // falls on the false origin.
        const Real K =
            2 * Real(d.m_R) * d.m_k0 / (1 + d.m_sinChi0 * std::sin(chi) + d.m_cosChi0 * std::cos(chi) * std::cos(L));
        x = d.m_falseEasting + K * std::cos(chi) * std::sin(L);
        y = d.m_falseNorthing + K * (d.m_cosChi0 * std::sin(chi) - d.m_sinChi0 * std::cos(chi) * std::cos(L));
    }
    void Inverse(Real x, Real y, Real& phi, Real& lambda) const {
        const Real pi = 3.14159265358979323846264338327950288L;
        const Real u = (x - d.m_falseEasting) / d.m_k0, v = (y - d.m_falseNorthing) / d.m_k0;
        // psi is the angular distance from the origin on the sphere. The formulas below divide by
        // r, so they need a point other than the origin.
        const Real r = std::sqrt(u * u + v * v), psi = 2 * std::atan(r / (2 * Real(d.m_R)));
        const Real chi = std::asin(d.m_cosChi0 * std::sin(psi) * v / r + d.m_sinChi0 * std::cos(psi));
        // The two-argument arc tangent keeps the right quadrant even for points more than 90
        // degrees of longitude from the origin.
        lambda = (std::atan2(std::sin(psi) * u / r, d.m_cosChi0 * std::cos(psi) - d.m_sinChi0 * std::sin(psi) * v / r) +
                  d.m_Lambda0) /
                 d.m_n;
        Real low = -pi / 2, high = pi / 2;
        for (int i = 0; i < 100; ++i) {
            const Real middle = (low + high) / 2;
            (Chi(middle) < chi ? low : high) = middle;
        }
        phi = (low + high) / 2;
    }
};

struct Area {
    const char* name;
    double latitude0, latitude1, longitude0, longitude1; // degrees
};

// Forward and inverse of the started object against the reference at seeded points of each area,
// grid coordinates within gridTolerance, latitudes and longitudes within groundTolerance on the
// ground (metres). The formulas amplify the rounding of their arguments: Krovak's cone exponent
// turns a unit in the last place of sin T into some 10 nm of grid.
template <class Projection, class Reference>
void CheckAgainstReference(Projection& projection, const Reference& reference, const Area (&areas)[2],
                           double gridTolerance, double groundTolerance) {
    std::mt19937_64 random(28992);
    // Turns differences in radians into metres on the ground.
    const double a = projection.m_a;
    for (const Area& area : areas) {
        std::uniform_real_distribution<double> latitudes(area.latitude0, area.latitude1),
            longitudes(area.longitude0, area.longitude1);
        for (int i = 0; i < 2000; ++i) {
            // Geodetic positions carry the latitude in x and the longitude in y, both in radians.
            const CKRAVGeoPos geodetic(latitudes(random) * krav::kDegToRad, longitudes(random) * krav::kDegToRad, 0.0);
            CKRAVGeoPos grid, back;
            projection.Forward(geodetic, grid);
            Real x, y;
            reference.Forward(geodetic.x, geodetic.y, x, y);
            SCOPED_TRACE(::testing::Message() << area.name << " at " << geodetic.x << " " << geodetic.y);
            EXPECT_LE(std::fabs(grid.x - x), gridTolerance);
            EXPECT_LE(std::fabs(grid.y - y), gridTolerance);
            // Both inverses receive the object's own grid point, so the forward error does not
            // count against the inverse.
            projection.Inverse(grid, back);
            Real phi, lambda;
            reference.Inverse(grid.x, grid.y, phi, lambda);
            EXPECT_LE(std::fabs(back.x - phi) * a, groundTolerance);
            // A longitude difference shrinks with the cosine of the latitude; at 60 degrees it
            // covers half the distance it does on the equator.
            EXPECT_LE(std::fabs(back.y - lambda) * a * std::cos(geodetic.x), groundTolerance);
        }
    }
}

TEST(ConformalSphere, krovak_agrees_with_the_long_double_formulas) {
    projection_test::StartedProjection krovak(projection_test::SystemWkt("krovak_sjtsk"));
    // Stops the test here if the start failed, before the projection is dereferenced.
    ASSERT_EQ(krovak.ok, 1);
    // The cast to a reference throws if the text produced another class, so the test cannot pass
    // on a different projection.
    auto& k = dynamic_cast<CKRAVObliqueConicConformal&>(*krovak.projection);
    // The first area is the country itself, the second a much wider one that tests the formulas
    // far from the origin.
    const Area areas[2] = {{"Czechia and Slovakia", 47.7, 51.1, 12.0, 22.6}, {"central Europe", 42.0, 56.0, 5.0, 30.0}};
    CheckAgainstReference(k, KrovakReference{k}, areas, 4e-8, 1e-8);
}

TEST(ConformalSphere, double_stereographic_agrees_with_the_long_double_formulas) {
    projection_test::StartedProjection rd(projection_test::SystemWkt("sterea_rd"));
    ASSERT_EQ(rd.ok, 1);
    auto& d = dynamic_cast<CTDoubleStereo&>(*rd.projection);
    const Area areas[2] = {{"the Netherlands", 50.7, 53.6, 3.3, 7.3}, {"western Europe", 40.0, 62.0, -10.0, 20.0}};
    // The grid tolerance is 10 nm, a quarter of Krovak's, as there is no cone exponent here to
    // amplify rounding.
    CheckAgainstReference(d, DoubleStereoReference{d}, areas, 1e-8, 1e-8);
}

} // namespace
