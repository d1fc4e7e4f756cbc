/*
 * Projects between geodetic latitude and longitude and an oblique Mercator grid whose axis passes
 * through a centre point at a given azimuth. Initialize derives the constants that both directions
 * share and must succeed first. Forward turns latitude into omega and longitude into theta, takes
 * from them u along the axis and v across it, then rotates these by the azimuth into easting and
 * northing; Inverse undoes the steps in reverse order. Both leave scale and convergence in the
 * object before calling StoreGridFactors.
 */
#include "coordinates/transform/projections/oblique_mercator_83.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"
#include "coordinates/transform/projections/small_angle.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CTObliqueMercator, CKRAVLatLongProj)

int CTObliqueMercator::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_center", &m_phiC, krav::kDegToRad},
        {L"longitude_of_center", &m_lambdaC, krav::kDegToRad},
        {L"scale_factor", &m_k0, 1.0},
        {L"false_easting", &m_falseEasting, 1.0},
        {L"false_northing", &m_falseNorthing, 1.0},
        {L"azimuth", &m_alphaC, krav::kDegToRad},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    // The latitude series in powers of cos^2 chi: the sine series A' sin 2chi + ... rewritten.
    const double e2 = m_e2, e4 = e2 * e2, e6 = e2 * e4, e8 = e4 * e4;
    const double Ap = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
    const double Bp = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
    const double Cp = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
    const double Dp = 0.026531498015873015 * e8;
    // Each multiple-angle sine is expanded as sin chi cos chi times powers of cos^2 chi. For
    // example Bp sin 4chi = sin chi cos chi (8 cos^2 chi - 4) Bp, hence -4 Bp in m_K1 and 8 Bp in
    // m_K2.
    m_K1 = 2.0 * (Ap - 2.0 * Bp + 3.0 * Cp - 4.0 * Dp);
    m_K2 = 8.0 * (Bp - 4.0 * Cp + 10.0 * Dp);
    m_K3 = 32.0 * (Cp - 6.0 * Dp);
    m_K4 = 128.0 * Dp;

    m_sinPhiC = std::sin(m_phiC);
    m_cosPhiC = std::cos(m_phiC);
    m_B = std::sqrt(1.0 + m_ep2 * std::pow(m_cosPhiC, 4.0));
    m_W = std::sqrt(1.0 - e2 * m_sinPhiC * m_sinPhiC);
    m_A = m_a * m_B * std::sqrt(1.0 - e2) / (m_W * m_W);
    m_psiC = IsometricLatitudeRaw(m_sinPhiC);
    const double D = m_B * std::sqrt(1.0 - e2) / (m_W * m_cosPhiC);
    // Chosen so that omega = B psi + C equals acosh D at the centre. C absorbs psi as
    // IsometricLatitudeRaw gives it, so Forward and Inverse must use that same function.
    m_C = std::log(D + std::sqrt(D * D - 1.0)) - m_B * m_psiC;
    m_Ak = m_A * m_k0 / m_B;
    m_sinAlphaC = std::sin(m_alphaC);
    m_cosAlphaC = std::cos(m_alphaC);
    m_sinGamma0 = m_a * m_cosPhiC * m_sinAlphaC / (m_A * m_W);
    m_cosGamma0 = std::sqrt(1.0 - m_sinGamma0 * m_sinGamma0);
    m_Ka = m_A * m_k0 / m_a;
    // The longitude where the axis meets omega = 0, from which theta is counted; it is generally
    // not the centre's longitude.
    m_lambda0 = m_lambdaC - std::asin((m_sinGamma0 / m_cosGamma0) * std::sinh(m_C + m_B * m_psiC)) / m_B;
    return 1;
}

// The arc tangent is the axis direction seen from the point's meridian. At the centre it equals
// the azimuth, if that lies within 90 degrees of north, so the convergence there is 0.
double CTObliqueMercator::Convergence(double sinTheta, double cosTheta, double sinhOmega, double coshOmega) const {
    return krav::kRadToDeg *
           (std::atan((m_sinGamma0 - m_cosGamma0 * sinTheta * sinhOmega) / (m_cosGamma0 * cosTheta * coshOmega)) -
            m_alphaC);
}

void CTObliqueMercator::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phi = geodetic.x;
    // The arguments run from the point to lambda0, so theta is negative to the east; the formulas
    // for u, v and the convergence rely on this sign.
    const double theta = m_B * NormalizeLongitudeDifference(m_lambda0, geodetic.y);
    // The geodetic step has just taken this latitude's sine and cosine.
    double s, c;
    SinCosLatitude(phi, s, c);
    const double omega = m_B * IsometricLatitudeRaw(s) + m_C;
    const double sinTheta = std::sin(theta), cosTheta = std::cos(theta);
    const double sinhW = std::sinh(omega), coshW = std::cosh(omega);
    // The arc tangent covers only cos theta > 0, that is theta within 90 degrees of zero.
    const double uTangent = (m_cosGamma0 * sinhW - m_sinGamma0 * sinTheta) / cosTheta;
    const double u = m_Ak * std::atan(uTangent);
    const double v = (m_Ak / 2.0) * std::log((coshW - m_sinGamma0 * sinhW - m_cosGamma0 * sinTheta) /
                                             (coshW + m_sinGamma0 * sinhW + m_cosGamma0 * sinTheta));
    // No offset is taken from u, so the false origin belongs to omega = 0, theta = 0, where u = v
    // = 0, and not to the centre point.
    grid.y = m_falseNorthing + u * m_cosAlphaC - v * m_sinAlphaC;
    grid.x = m_falseEasting + v * m_cosAlphaC + u * m_sinAlphaC;
    // cos(u / Ak) is the cosine of the arc tangent: 1 / sqrt(1 + tangent^2).
    m_scale = m_Ka * std::sqrt(1.0 - m_e2 * s * s) / (std::sqrt(1.0 + uTangent * uTangent) * c * cosTheta);
    m_convergence = Convergence(sinTheta, cosTheta, sinhW, coshW);
    StoreGridFactors();
}

void CTObliqueMercator::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double dE = grid.x - m_falseEasting;
    const double dN = grid.y - m_falseNorthing;
    // The transpose of Forward's rotation, which is its inverse.
    const double u = dE * m_sinAlphaC + dN * m_cosAlphaC;
    const double v = dE * m_cosAlphaC - dN * m_sinAlphaC;
    const double p = v / m_Ak, q = u / m_Ak;
    const double sinhP = std::sinh(p), coshP = std::cosh(p), sinQ = std::sin(q), cosQ = std::cos(q);
    const double R =
        (coshP - m_sinGamma0 * sinhP + m_cosGamma0 * sinQ) / (coshP + m_sinGamma0 * sinhP - m_cosGamma0 * sinQ);
    // Half the logarithm of R is omega, from which C and B are removed to recover psi.
    const double psi = (std::log(R) / 2.0 - m_C) / m_B;
    const double ePsi = std::exp(psi);
    // Conformal latitude from psi, written so that the equator (ePsi = 1) gives exactly 0. For
    // ePsi = 3 it is 2 atan(0.5), about 53.13 degrees.
    const double chi = 2.0 * std::atan((ePsi - 1.0) / (ePsi + 1.0));
    const double sinChi = std::sin(chi), cosChi = std::cos(chi);
    const double cos2 = cosChi * cosChi;
    const double step = sinChi * cosChi * (m_K1 + cos2 * (m_K2 + cos2 * (m_K3 + cos2 * m_K4)));
    const double phi = chi + step;
    const double lambdaTangent = (m_cosGamma0 * sinhP + m_sinGamma0 * sinQ) / cosQ;
    const double lambda = m_lambda0 + std::atan(lambdaTangent) / m_B;
    geodetic.x = phi;
    geodetic.y = lambda;
    // theta = B (lambda0 - lambda) is minus the arc tangent: its sine and cosine from the tangent.
    const double secant = std::sqrt(1.0 + lambdaTangent * lambdaTangent);
    const double sinTheta = -lambdaTangent / secant, cosTheta = 1.0 / secant;
    // The latitude's sine and cosine for the factors from chi's: the series step is small.
    double s, c;
    krav::SinCosPastSmallStep(sinChi, cosChi, step, s, c);
    // One exponential serves both hyperbolic functions: sinh and cosh of omega are half the
    // difference and half the sum of it and its reciprocal.
    const double expOmega = std::exp(m_B * IsometricLatitudeRaw(s) + m_C);
    m_convergence =
        Convergence(sinTheta, cosTheta, (expOmega - 1.0 / expOmega) / 2.0, (expOmega + 1.0 / expOmega) / 2.0);
    // Forward's scale formula again, with cosQ in place of the root over uTangent and secant in
    // place of 1 / cos theta.
    m_scale = m_Ka * cosQ * std::sqrt(1.0 - m_e2 * s * s) * secant / c;
    StoreGridFactors();
}
