#include "coordinates/transform/projections/hotine_oblique_mercator.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"
#include "coordinates/transform/projections/small_angle.h"

#include <algorithm>
#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CTHotineObliqueMercator, CKRAVLatLongProj)
KRAV_IMPLEMENT_DYNCREATE(KRAVObliqueMercator, CKRAVLatLongProj)

namespace {

// tan(pi/4 - phi/2) / ((1 - e sin phi) / (1 + e sin phi))^(e/2), the method's t.
double IsometricT(const CKRAVLatLongProj& p, double phi) {
    return std::tan(krav::kQuarterPi - phi / 2.0) / p.EccentricityFactor(std::sin(phi));
}

bool IsRightAngle(double angle) {
    return std::fabs(angle - krav::kHalfPi) <= 1e-11;
}

} // namespace

int KRAVHotineCore::Initialize(CKRAVLatLongProj& p, const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_center", &phiC, krav::kDegToRad},
        {L"longitude_of_center", &lambdaC, krav::kDegToRad},
        {L"scale_factor", &kC, 1.0},
        {L"false_easting", &falseEasting, 1.0},
        {L"false_northing", &falseNorthing, 1.0},
        {L"azimuth", &alphaC, krav::kDegToRad},
        {L"rectified_grid_angle", &gammaC, krav::kDegToRad},
    };
    if (!krav::StartProjection(p, system, requests))
        return 0;
    const double e2 = p.m_e2;
    sinPhiC = std::sin(phiC);
    cosPhiC = std::cos(phiC);
    sin2PhiC = sinPhiC * sinPhiC;
    cos2PhiC = cosPhiC * cosPhiC;
    cos4PhiC = cos2PhiC * cos2PhiC;
    sign = phiC >= 0.0 ? 1 : -1;
    W = std::sqrt(1.0 - e2 * sin2PhiC);
    B = std::sqrt(1.0 + p.m_ep2 * cos4PhiC);
    A = p.m_a * B * kC * std::sqrt(1.0 - e2) / (W * W);
    D = B * std::sqrt(1.0 - e2) / (W * cosPhiC);
    psiC = p.IsometricLatitudeRaw(sinPhiC);
    D2 = D * D;
    C = std::log(D + std::sqrt(D2 - 1.0)) - B * psiC;
    expC = std::exp(C);
    t0 = IsometricT(p, phiC);
    if (D2 < 1.0)
        D2 = 1.0;
    F = D + sign * std::sqrt(D2 - 1.0);
    H = F * std::pow(t0, B);
    G = (F - 1.0 / F) / 2.0;
    gamma0 = std::asin(std::sin(alphaC) / D);
    cosGamma0 = std::cos(gamma0);
    sinGamma0 = std::sin(gamma0);
    // With an azimuth of 90 degrees G tan(gamma0) is +-1 exactly (G = +-sqrt(D^2 - 1)), but rounds to
    // either side of it, and the arc sine of a value a rounding below 1 is 1.5e-8 short of its limit,
    // centimetres on the ground: that azimuth takes the limit itself.
    if (IsRightAngle(alphaC))
        lambda0 = lambdaC - sign * krav::kHalfPi / B;
    else
        lambda0 = lambdaC - std::asin(std::clamp(G * std::tan(gamma0), -1.0, 1.0)) / B;
    if (IsRightAngle(alphaC))
        uC = A * (lambdaC - lambda0);
    else
        uC = (A / B) * std::atan(std::sqrt(D2 - 1.0) / std::cos(alphaC)) * sign;
    // The conformal-latitude series A' sin 2chi + B' sin 4chi + C' sin 6chi + D' sin 8chi in the
    // nested form sin 2chi ((A' - C') + cos 2chi ((2B' - 4D') + cos 2chi (4C' + 8D' cos 2chi))).
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    const double Ap = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
    const double Bp = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
    const double Cp = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
    const double Dp = 0.026531498015873015 * e8;
    series[0] = Ap - Cp;
    series[1] = 2.0 * Bp - 4.0 * Dp;
    series[2] = 4.0 * Cp;
    series[3] = 8.0 * Dp;
    cosGammaC = std::cos(gammaC);
    sinGammaC = std::sin(gammaC);
    if (centreOrigin && IsRightAngle(gammaC)) {
        // A grid turned by exactly 90 degrees keeps exact axes.
        cosGammaC = 0.0;
        sinGammaC = 1.0;
    }
    return 1;
}

double KRAVHotineCore::ConvergenceAt(double expOmega, double sinDelta, double cosDelta) const {
    // sinh and cosh of omega from its one exponential.
    const double sinhOmega = (expOmega - 1.0 / expOmega) / 2.0, coshOmega = (expOmega + 1.0 / expOmega) / 2.0;
    return krav::kRadToDeg *
           (std::atan((sinGamma0 - sinhOmega * sinDelta * cosGamma0) / (coshOmega * cosDelta * cosGamma0)) - gammaC);
}

void KRAVHotineCore::Forward(CKRAVLatLongProj& p, const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) const {
    const double phi = geodetic.x;
    double lambda = geodetic.y;
    double dLambda;
    if (centreOrigin) {
        if (lambda - lambdaC > krav::Pi())
            lambda -= 2.0 * krav::Pi();
        if (lambda - lambdaC < -krav::Pi())
            lambda += 2.0 * krav::Pi();
        dLambda = lambda - lambda0;
    } else {
        dLambda = NormalizeLongitudeDifference(lambda, lambda0);
    }
    double s, c;
    p.SinCosLatitude(phi, s, c);
    // The method's t is exp(-psi), psi the isometric latitude, so t^-B is exp(B psi), and the
    // convergence's exp(omega) is exp(B psi) exp(C): one logarithm pair and one exponential where
    // the method writes a tangent, two powers and a hyperbolic pair.
    const double expBPsi = std::exp(B * p.IsometricLatitudeRaw(s));
    const double Q = H * expBPsi;
    const double S = (Q - 1.0 / Q) / 2.0;
    const double T = (Q + 1.0 / Q) / 2.0;
    const double V = std::sin(B * dLambda);
    const double cosBDLambda = std::cos(B * dLambda);
    const double U = (S * sinGamma0 - V * cosGamma0) / T;
    const double v = A * std::log((1.0 - U) / (1.0 + U)) / (2.0 * B);
    // The two-argument arc tangent keeps u continuous across the meridian 90 / B from the natural
    // origin, which with an azimuth near 90 degrees is the centre's own.
    const double uNumerator = S * cosGamma0 + V * sinGamma0;
    const double u = A * std::atan2(uNumerator, cosBDLambda) / B;
    const double uGrid = centreOrigin ? u - uC : u;
    grid.x = v * cosGammaC + uGrid * sinGammaC + falseEasting;
    grid.y = uGrid * cosGammaC - v * sinGammaC + falseNorthing;
    grid.z = geodetic.z;

    // The scale's cos(B u / A) / cos(B dLambda) is one over the hypotenuse of the arc tangent's
    // two arguments: no cosine.
    const double hypotenuse = std::sqrt(uNumerator * uNumerator + cosBDLambda * cosBDLambda);
    p.m_scale = A * std::sqrt(1.0 - p.m_e2 * s * s) / (p.m_a * c * hypotenuse);
    // delta = B (lambda0 - lambda) is -B dLambda exactly, in both forms of the difference.
    p.m_convergence = ConvergenceAt(expBPsi * expC, -V, cosBDLambda);
    p.StoreGridFactors();
}

void KRAVHotineCore::Inverse(CKRAVLatLongProj& p, const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) const {
    const double dE = grid.x - falseEasting;
    const double dN = grid.y - falseNorthing;
    const double v = dE * cosGammaC - dN * sinGammaC;
    double u = dN * cosGammaC + dE * sinGammaC;
    if (centreOrigin)
        u += uC;
    const double Q = std::exp(-B * v / A);
    const double S = (Q - 1.0 / Q) / 2.0;
    const double T = (Q + 1.0 / Q) / 2.0;
    const double V = std::sin(B * u / A);
    const double cosBu = std::cos(B * u / A);
    const double U = (V * cosGamma0 + S * sinGamma0) / T;
    const double t = std::pow(H / std::sqrt((1.0 + U) / (1.0 - U)), 1.0 / B);
    const double chi = krav::kHalfPi - 2.0 * std::atan(t);
    const double s2 = std::sin(2.0 * chi), c2 = std::cos(2.0 * chi);
    const double step = s2 * (series[0] + c2 * (series[1] + c2 * (series[2] + series[3] * c2)));
    const double phi = chi + step;
    // The quadrant from both signs, as in the forward.
    const double lambdaNumerator = S * cosGamma0 - V * sinGamma0;
    const double lambda = lambda0 - std::atan2(lambdaNumerator, cosBu) / B;
    geodetic.x = phi;
    geodetic.y = lambda;
    geodetic.z = grid.z;
    // B (lambda0 - lambda) is the arc tangent's angle: its sine and cosine are the two arguments
    // over their hypotenuse, with no sine or cosine of it.
    const double hypotenuse = std::sqrt(lambdaNumerator * lambdaNumerator + cosBu * cosBu);
    // The latitude's sine and cosine for the factors: chi = pi/2 - 2 atan t gives those of chi
    // from t itself (past t = 1 in 1 / t, so that the south pole's infinite t stays finite), and
    // the series step is small.
    const double w = t > 1.0 ? 1.0 / t : t, ww = w * w;
    const double sinChi = (t > 1.0 ? ww - 1.0 : 1.0 - ww) / (1.0 + ww), cosChi = 2.0 * w / (1.0 + ww);
    double s, c;
    krav::SinCosPastSmallStep(sinChi, cosChi, step, s, c);
    p.m_scale = A * std::sqrt(1.0 - p.m_e2 * s * s) * hypotenuse / (p.m_a * c);
    p.m_convergence =
        ConvergenceAt(std::exp(B * p.IsometricLatitudeRaw(s) + C), lambdaNumerator / hypotenuse, cosBu / hypotenuse);
    p.StoreGridFactors();
}

int KRAVHotineProjection::Initialize(const CS_CoordinateSystem* system) {
    return m_hotine.Initialize(*this, system);
}
