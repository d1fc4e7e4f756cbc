// The transverse Mercator step's fast evaluation of the Krüger series (Chebyshev polynomials, conformal-latitude
// series, small-angle shortcuts) against a long-double reference built only from closed forms: the conformal latitude
// from its defining formula, the meridian arc and the series coefficients from numerical Fourier
// sums, the sums of sines by complex sine calls, the inverse by Newton steps on the forward.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/transverse_mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>

namespace {

using Real = long double;
using Cplx = std::complex<Real>;
constexpr Real kPi = std::numbers::pi_v<Real>;
constexpr int kTerms = 6;

class Reference {
public:
    Reference(double a, double f) : m_a(a), m_e2(Real(f) * (2 - Real(f))), m_e(std::sqrt(m_e2)) {
        // 1 / W^3 = (1 - e^2 sin^2 t)^(-3/2) is smooth and pi-periodic: a midpoint sum over one period
        // gives its cosine coefficients to the last digit, and the meridian arc integrates them.
        constexpr int kSamples = 256;
        for (int j = 0; j < kHarmonics; ++j) {
            Real sum = 0;
            for (int i = 0; i < kSamples; ++i) {
                const Real t = (i + Real(0.5)) * kPi / kSamples;
                const Real s = std::sin(t);
                sum += std::pow(1 - m_e2 * s * s, Real(-1.5)) * std::cos(2 * j * t);
            }
            m_arc[j] = sum * (j == 0 ? 1 : 2) / kSamples;
        }
        m_A = m_a * (1 - m_e2) * m_arc[0];
        // On the central meridian xi is the rectifying latitude and xi' the conformal one: the
        // coefficients are the sine coefficients of mu(chi) - chi.
        for (int j = 0; j < kTerms; ++j) {
            Real sum = 0;
            for (int i = 0; i < kSamples; ++i) {
                const Real chi = (i + Real(0.5)) * kPi / kSamples - kPi / 2;
                sum += (Rectifying(std::atan(Geodetic(std::tan(chi)))) - chi) * std::sin(2 * (j + 1) * chi);
            }
            m_alpha[j] = 2 * sum / kSamples;
        }
    }

    Real A() const { return m_A; }

    // tan chi from tan phi.
    Real Conformal(Real tau) const {
        const Real sigma = std::sinh(m_e * std::atanh(m_e * tau / std::hypot(Real(1), tau)));
        return tau * std::hypot(Real(1), sigma) - sigma * std::hypot(Real(1), tau);
    }
    // tan phi from tan chi, by Newton's method.
    Real Geodetic(Real tauP) const {
        Real tau = tauP / (1 - m_e2);
        for (int i = 0; i < 20; ++i) {
            const Real derivative = (1 - m_e2) * std::hypot(Real(1), Conformal(tau)) * std::hypot(Real(1), tau) /
                                    (1 + (1 - m_e2) * tau * tau);
            const Real step = (Conformal(tau) - tauP) / derivative;
            tau -= step;
            if (std::fabs(step) <= 1e-21L * (1 + std::fabs(tau)))
                break;
        }
        return tau;
    }

    struct Point {
        Real xi, eta, gamma, k;
    };
    Point Forward(Real phi, Real l) const {
        const Real tauP = Conformal(std::tan(phi));
        const Cplx zetaP(std::atan2(tauP, std::cos(l)), std::asinh(std::sin(l) / std::hypot(tauP, std::cos(l))));
        const Cplx zeta = zetaP + Sum(zetaP), slope = Slope(zetaP);
        const Real s = std::sin(phi);
        const Real sphereGamma = std::atan2(tauP * std::sin(l), std::hypot(Real(1), tauP) * std::cos(l));
        const Real sphereScale =
            std::sqrt(1 - m_e2 * s * s) * std::hypot(Real(1), std::tan(phi)) / std::hypot(tauP, std::cos(l));
        return {zeta.real(), zeta.imag(), sphereGamma - std::arg(slope), m_A / m_a * sphereScale * std::abs(slope)};
    }
    // Latitude and longitude of (xi, eta): zeta' by Newton steps on the series, then the sphere.
    void Inverse(Real xi, Real eta, Real& phi, Real& l) const {
        const Cplx zeta(xi, eta);
        Cplx zetaP = zeta;
        for (int i = 0; i < 20; ++i) {
            const Cplx step = (zetaP + Sum(zetaP) - zeta) / Slope(zetaP);
            zetaP -= step;
            if (std::abs(step) <= 1e-21L)
                break;
        }
        const Real sinhEta = std::sinh(zetaP.imag()), cosXi = std::cos(zetaP.real());
        phi = std::atan(Geodetic(std::sin(zetaP.real()) / std::hypot(sinhEta, cosXi)));
        l = std::atan2(sinhEta, cosXi);
    }

private:
    static constexpr int kHarmonics = 24;
    Real Rectifying(Real phi) const {
        Real mu = phi;
        for (int j = 1; j < kHarmonics; ++j)
            mu += m_arc[j] / m_arc[0] * std::sin(2 * j * phi) / (2 * j);
        return mu;
    }
    Cplx Sum(Cplx z) const {
        Cplx sum = 0;
        for (int j = 0; j < kTerms; ++j)
            sum += m_alpha[j] * std::sin(Real(2 * (j + 1)) * z);
        return sum;
    }
    Cplx Slope(Cplx z) const {
        Cplx slope = 1;
        for (int j = 0; j < kTerms; ++j)
            slope += Real(2 * (j + 1)) * m_alpha[j] * std::cos(Real(2 * (j + 1)) * z);
        return slope;
    }

    Real m_a, m_e2, m_e, m_A = 0;
    Real m_arc[kHarmonics] = {};
    Real m_alpha[kTerms] = {};
};

struct Ellipsoid {
    const char* name;
    double a, inverseFlattening;
};
const Ellipsoid kEllipsoids[] = {
    {"WGS 84", 6378137.0, 298.257223563},
    {"Clarke 1880 (RGS)", 6378249.145, 293.465},
};

// Unit scale and no false origin on the equator: the grid is (A eta, A xi).
std::wstring System(const Ellipsoid& ellipsoid) {
    return L"PROJCS[\"T\",GEOGCS[\"\",DATUM[\"D\",SPHEROID[\"S\"," + std::to_wstring(ellipsoid.a) + L"," +
           std::to_wstring(ellipsoid.inverseFlattening) +
           L"],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
           L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
           L"PARAMETER[\"central_meridian\",0],PARAMETER[\"scale_factor\",1],PARAMETER[\"false_easting\",0],"
           L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1]]";
}

// Regions of latitude and of longitude from the central meridian (degrees, each range taken on both
// sides of zero) and the bounds there: position in metres (two units in the last place of a
// northing near 10,000 km are 3.7e-9 m), convergence in radians (ill-conditioned at the poles, where
// it follows the longitude), scale.
struct Region {
    const char* name;
    double latMin, latMax, lonMin, lonMax;
    double metres, convergence, scale;
};
const Region kRegions[] = {
    {"UTM zone", 0.0, 84.0, 0.0, 3.5, 4e-9, 1e-15, 2e-15},
    {"wide national grid", 0.0, 72.0, 3.5, 10.0, 4e-9, 1e-15, 2e-15},
    {"far from the meridian, low latitudes", 0.0, 30.0, 10.0, 40.0, 8e-9, 2e-14, 3e-14},
    {"far from the meridian, high latitudes", 30.0, 80.0, 10.0, 40.0, 4e-9, 4e-15, 4e-15},
    {"near the poles", 80.0, 89.999, 0.0, 40.0, 4e-9, 2e-13, 2e-15},
};

class TransverseMercatorSeriesTest : public ::testing::TestWithParam<Ellipsoid> {};

TEST_P(TransverseMercatorSeriesTest, matches_the_closed_forms_both_ways_and_round_trips) {
    const Ellipsoid& ellipsoid = GetParam();
    CTULMCoordinateSystemFactory factory;
    CTTransverseMercator tm;
    ASSERT_EQ(tm.Initialize(factory.CreateFromWKT(System(ellipsoid).c_str())), 1);
    ASSERT_EQ(tm.m_a, ellipsoid.a);
    const Reference reference(tm.m_a, tm.m_f);
    const Real A = reference.A();
    std::mt19937_64 random(20261217);
    for (const Region& region : kRegions) {
        SCOPED_TRACE(region.name);
        std::uniform_real_distribution<double> latitude(region.latMin, region.latMax),
            longitude(region.lonMin, region.lonMax);
        double worst[6] = {};
        for (int i = 0; i < 400; ++i) {
            const CKRAVGeoPos point((i % 2 ? 1 : -1) * latitude(random) * krav::kDegToRad,
                                    (i % 4 < 2 ? 1 : -1) * longitude(random) * krav::kDegToRad, 0.0);
            const Reference::Point exact = reference.Forward(point.x, point.y);
            CKRAVGeoPos grid;
            tm.Forward(point, grid);
            worst[0] = std::fmax(
                worst[0], static_cast<double>(std::fabs(grid.y - A * exact.xi) + std::fabs(grid.x - A * exact.eta)));
            worst[1] = std::fmax(worst[1], static_cast<double>(std::fabs(tm.m_value[KRAV_CONVERGENCE] - exact.gamma)));
            worst[2] = std::fmax(worst[2], static_cast<double>(std::fabs(tm.m_value[KRAV_POINT_SCALE] - exact.k)));

            // The inverse of the grid point, and the round trip.
            Real phi, l;
            reference.Inverse(grid.y / A, grid.x / A, phi, l);
            const Reference::Point atInverse = reference.Forward(phi, l);
            CKRAVGeoPos back;
            tm.Inverse(grid, back);
            worst[3] = std::fmax(worst[3], static_cast<double>(std::fabs(ellipsoid.a * (back.x - phi)) +
                                                               std::fabs(ellipsoid.a * std::cos(phi) * (back.y - l))));
            worst[4] =
                std::fmax(worst[4], static_cast<double>(std::fabs(tm.m_value[KRAV_CONVERGENCE] - atInverse.gamma)));
            worst[5] = std::fmax(worst[5], static_cast<double>(std::fabs(tm.m_value[KRAV_POINT_SCALE] - atInverse.k)));
            EXPECT_NEAR(ellipsoid.a * back.x, ellipsoid.a * point.x, 2 * region.metres);
            EXPECT_NEAR(ellipsoid.a * std::cos(point.x) * back.y, ellipsoid.a * std::cos(point.x) * point.y,
                        2 * region.metres);
        }
        EXPECT_LE(worst[0], region.metres) << "forward position";
        EXPECT_LE(worst[1], region.convergence) << "forward convergence";
        EXPECT_LE(worst[2], region.scale) << "forward scale";
        EXPECT_LE(worst[3], region.metres) << "inverse position";
        EXPECT_LE(worst[4], region.convergence) << "inverse convergence";
        EXPECT_LE(worst[5], region.scale) << "inverse scale";
    }
}

INSTANTIATE_TEST_SUITE_P(Ellipsoids, TransverseMercatorSeriesTest, ::testing::ValuesIn(kEllipsoids));

} // namespace
