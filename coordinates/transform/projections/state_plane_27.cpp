/*
 * Converts geodetic radians to grid metres and back from zone constants read as projection
 * parameters, so Initialize has to succeed first. The WGS 84 conversions call Forward or Inverse
 * next to the datum step. Besides the coordinates, a conversion leaves scale and convergence in
 * the object, which therefore describes only the latest point. The Lambert class sets them in both
 * directions; the oblique class sets them in Forward alone, so its TransIntoWGS84 runs Forward
 * after Inverse.
 */
#include "coordinates/transform/projections/state_plane_27.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CTLambertConic27, CKRAVLatLongProj)
KRAV_IMPLEMENT_DYNCREATE(CTObligueMercator27, CKRAVLatLongProj)

namespace {
// Constants of the classical computation, as written in it.
constexpr double kOneOver3600 = 0.0002777777777777778;
constexpr double kRadiansPerSecond = 4.848136811095368e-06;
constexpr double kHalfRadiansPerSecond = 2.424068405547684e-06;
constexpr double kMetresPerFoot = 0.3048006096012;
constexpr double kFeetPerMetre = 3.28083333333354;
// Enters only the Lambert scale factor; the oblique class takes its eccentricity from the
// parameter e.
constexpr double kClarkeE2 = 0.006768658;
} // namespace

int CTLambertConic27::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"L1", &m_L[0], 1.0}, {L"L2", &m_L[1], 1.0},  {L"L3", &m_L[2], 1.0},   {L"L4", &m_L[3], 1.0},
        {L"L5", &m_L[4], 1.0}, {L"L6", &m_L[5], 1.0},  {L"L7", &m_L[6], 1.0},   {L"L8", &m_L[7], 1.0},
        {L"L9", &m_L[8], 1.0}, {L"L10", &m_L[9], 1.0}, {L"L11", &m_L[10], 1.0},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    // Forward subtracts L[1] from a longitude counted positive to the east: a meridian given as
    // 351000 seconds west is held as -351000, and a point at -97.5 degrees then gets dLambda 0.
    m_L[1] = -m_L[1];
    return 1;
}

void CTLambertConic27::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double* L = m_L;
    const double phi = geodetic.x;
    const double phiDegrees = phi * krav::kRadToDeg;
    const double phiSeconds = phiDegrees * 3600.0;
    const double lambdaSeconds = geodetic.y * krav::kRadToDeg * 3600.0;
    const double c2 = std::cos(phi) * std::cos(phi);
    const double rectifying = (1052.893882 - (4.483344 - 0.02352 * c2) * c2) * std::cos(phi) * std::sin(phi);
    // Whole minutes and the rest apart, so the seconds keep their digits.
    const double minutes = std::trunc(phiDegrees * 60.0);
    // Seconds of latitude from the point up to the base parallel, negative north of it: with L[6]
    // = 2400, L[7] = 0 and a latitude of 40.5125 degrees, (2400 - 2430) * 60 + 0 - 45 = -1845.
    const double delta = (L[6] - minutes) * 60.0 + L[7] - std::fmod(phiSeconds, 60.0);
    const double s = (rectifying + delta) * 101.2794065;
    const double sp = s * 1e-08;
    const double R = L[2] + L[4] * s * (1.0 + (L[8] - L[9] * sp + L[10] * sp * sp) * sp * sp);
    const double dLambda = lambdaSeconds - L[1];
    double theta = L[5] * dLambda;
    // Beyond half a turn (648000 seconds) the difference is taken the other way round; theta
    // already carries the cone constant, so the full turn must carry it too.
    if (dLambda > 648000.0)
        theta -= L[5] * 1296000.0;
    if (dLambda < -648000.0)
        theta += L[5] * 1296000.0;
    const double half = std::sin(theta * kHalfRadiansPerSecond);
    const double x = std::sin(theta * kRadiansPerSecond) * R + L[0];
    // 2 sin^2(theta / 2) is 1 - cos(theta), so this equals L[3] - R cos(theta).
    const double y = 2.0 * R * half * half + (L[3] - R);
    const double sinPhi = std::sin(phi);
    m_scale = L[5] * R * std::sqrt(1.0 - kClarkeE2 * sinPhi * sinPhi) / (20925832.16 * std::cos(phi));
    m_convergence = theta * kOneOver3600;
    StoreGridFactors();
    grid.x = x * kMetresPerFoot;
    grid.y = y * kMetresPerFoot;
    grid.z = geodetic.z;
}

void CTLambertConic27::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double* L = m_L;
    const double x = grid.x * kFeetPerMetre;
    const double y = grid.y * kFeetPerMetre;
    const double dx = x - L[0];
    const double dy = L[3] - y;
    double theta;
    // dx / dy cancels R and leaves the tangent of theta; a dy near zero would spoil the quotient,
    // so a quarter turn is used instead.
    if (std::fabs(dy) > 1e-12)
        theta = std::atan(dx / dy);
    else
        theta = dy * dx < 0.0 ? -krav::kHalfPi : krav::kHalfPi;
    const double R = dy / std::cos(theta);
    const double half = std::sin(theta / 2.0);
    // Since L[3] - y is R cos(theta), the sum comes to R - L[2], which Forward builds as L[4] * s
    // * (1 + polynomial).
    const double u = (L[3] - L[2] - y) + 2.0 * R * half * half;
    const double s0 = u / L[4];
    double s = s0;
    // s stands inside its own correction, so it is refined from s0 by a fixed three passes,
    // without a test for convergence.
    for (int pass = 0; pass < 3; ++pass) {
        const double sp = s * 1e-08;
        s = s0 / (1.0 + (L[8] - L[9] * sp + L[10] * sp * sp) * sp * sp);
    }
    // 600 of the base parallel's minutes are moved into the seconds as 36000: L[6] = 2400 gives 10
    // degrees here and 30 in omegaDegrees, which has to be added back for both omega and phi.
    const double omegaSeconds = (L[7] + 36000.0) - 0.009873675553 * s;
    const double omegaDegrees = (L[6] - 600.0) * 0.016666666666666666;
    const double omega = (omegaSeconds * kOneOver3600 + omegaDegrees) * krav::kDegToRad;
    const double co2 = std::cos(omega) * std::cos(omega);
    const double phiSeconds =
        omegaSeconds + (1047.54671 + (6.19276 + 0.050912 * co2) * co2) * std::sin(omega) * std::cos(omega);
    const double phi = (phiSeconds * kOneOver3600 + omegaDegrees) * krav::kDegToRad;
    geodetic.x = phi;
    geodetic.y = ((theta / L[5]) * 206264.806247096 + L[1]) * kOneOver3600 * krav::kDegToRad;
    geodetic.z = grid.z;
    const double sinPhi = std::sin(phi);
    m_scale = L[5] * R * std::sqrt(1.0 - kClarkeE2 * sinPhi * sinPhi) / (20925832.16 * std::cos(phi));
    m_convergence = theta * krav::kRadToDeg;
    StoreGridFactors();
}

int CTObligueMercator27::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"A", &m_A, 1.0},
        {L"B", &m_B, 1.0},
        {L"C", &m_C, 1.0},
        {L"D", &m_D, 1.0},
        {L"F", &m_F, 1.0},
        {L"G", &m_G, 1.0},
        {L"H", &m_H, 1.0},
        {L"I", &m_I, 1.0},
        {L"e", &m_eccentricity, 1.0},
        {L"epsilon", &m_epsilon, 1.0},
        {L"lambda0", &m_lambda0, 1.0},
    };
    return krav::StartProjection(*this, system, requests);
}

void CTObligueMercator27::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phi = geodetic.x;
    const double e = m_eccentricity;
    const double sinPhi = std::sin(phi);
    const double psi = std::log(std::tan(phi / 2.0 + krav::kQuarterPi)) -
                       (e / 2.0) * std::log((1.0 + e * sinPhi) / (1.0 - e * sinPhi));
    const double Q = std::pow(m_epsilon, psi * m_B + m_C);
    // S and T are the hyperbolic sine and cosine of psi * m_B + m_C, provided m_epsilon is the
    // base of natural logarithms; Inverse needs the same for its logarithm to undo this power.
    const double S = (Q - 1.0 / Q) / 2.0;
    const double T = (Q + 1.0 / Q) / 2.0;
    // Positive to the west, the opposite of dLambda in the Lambert class, so Inverse subtracts its
    // arc from lambda0.
    const double delta = m_lambda0 * kOneOver3600 * krav::kDegToRad - geodetic.y;
    double theta = delta * m_B;
    if (delta > krav::Pi())
        theta -= 2.0 * krav::Pi() * m_B;
    if (delta < -krav::Pi())
        theta += 2.0 * krav::Pi() * m_B;
    const double u = m_D * std::atan((m_F * std::sin(theta) + m_G * S) / std::cos(theta));
    const double v =
        (m_D / 2.0) * std::log((m_F * S + T - m_G * std::sin(theta)) / (T - m_F * S + m_G * std::sin(theta)));
    // The zone's grid axes turned by the 3-4-5 angle, through feet and back as the zone is defined.
    const double x = 0.8 * v - 0.6 * u + 5000000.0;
    const double y = 0.6 * v + 0.8 * u - 5000000.0;
    grid.x = x * 3.28083333333 * 0.30480060960122;
    grid.y = y * 3.28083333333 * 0.30480060960122;
    grid.z = geodetic.z;
    m_scale = std::cos(u / m_D) * std::sqrt(1.0 - e * e * sinPhi * sinPhi) * m_I / (std::cos(phi) * std::cos(theta));
    // This is the angle whose tangent is 3/4 less the one whose tangent is (m_H + S sin(theta)) /
    // (T cos(theta)), so it must change together with the axis turn above.
    m_convergence = std::atan((3.0 * T * std::cos(theta) - 4.0 * S * std::sin(theta) - 4.0 * m_H) /
                              (3.0 * (m_H + S * std::sin(theta)) + 4.0 * T * std::cos(theta))) *
                    krav::kRadToDeg;
    StoreGridFactors();
}

void CTObligueMercator27::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double x = grid.x * 3.2808333333333244;
    const double y = grid.y * 3.2808333333333244;
    // Undoes the turn and both shifts of Forward: u = v = 0 gives x = 5000000 and y = -5000000
    // metres, and here -4000000 - 3000000 + 7000000 = 0. The coefficients are 0.8 and 0.6 times
    // the metres in a foot.
    const double u = (0.243840487681 * y - 0.182880365761 * x) + 7000000.0;
    const double v = (0.243840487681 * x + 0.182880365761 * y) - 1000000.0;
    const double Q = std::pow(m_epsilon, v / m_D);
    const double S = (Q - 1.0 / Q) / 2.0;
    const double T = (Q + 1.0 / Q) / 2.0;
    const double sinU = std::sin(u / m_D);
    const double psi = std::log((m_G * sinU + m_F * S + T) / (T - m_F * S - m_G * sinU)) / (2.0 * m_B) - m_C / m_B;
    const double chi = 2.0 * std::atan(std::pow(m_epsilon, psi)) - krav::kHalfPi;
    const double c2 = std::cos(chi) * std::cos(chi);
    // Turns the conformal latitude into the geodetic one without iterating; the coefficients are
    // fixed and do not follow m_eccentricity.
    geodetic.x = chi + (0.006761032571 + (5.3172205e-05 + (5.73027e-07 + 7.128e-09 * c2) * c2) * c2) * std::sin(chi) *
                           std::cos(chi);
    geodetic.y =
        -((1.0 / m_B) * std::atan((m_F * sinU - m_G * S) / std::cos(u / m_D)) - m_lambda0 * 4.848136811095361e-06);
    geodetic.z = grid.z;
}

void CTObligueMercator27::TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    CKRAVGeoPos geodetic, discarded;
    Inverse(grid, geodetic);
    // Run only for the scale and convergence it stores; the grid position it returns is dropped.
    Forward(geodetic, discarded);
    geodetic.z = grid.z;
    CKRAVLatLongProj::TransIntoWGS84(geodetic, wgs84);
}
