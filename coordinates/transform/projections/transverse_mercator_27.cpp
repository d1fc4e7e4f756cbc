/*
 * Converts between latitude and longitude in radians and grid metres with truncated series, one
 * set driven by six zone constants and one needing only an easting constant and a meridian.
 * Initialize must succeed first, because it loads those constants and turns the meridian east
 * positive. Forward and Inverse work in seconds of arc and feet with separate coefficients, and
 * both leave scale and convergence in the object before calling StoreGridFactors. An object
 * therefore holds the factors of its latest point only, so threads should not share one.
 */
#include "coordinates/transform/projections/transverse_mercator_27.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CTTransverseMercator27, CKRAVLatLongProj)
KRAV_IMPLEMENT_DYNCREATE(CTTransverseMercatorForAlaska27, CKRAVLatLongProj)

namespace {

// The constants of the classical computation, exactly as the published formulas and the system
// have them: Clarke 1866, seconds of arc and US survey feet, each written where it is used.
constexpr double kSecondsPerRadian = 206264.80624709628;
constexpr double kRadiansPerSecond = 4.848136811095368e-06;
// Half of the constant above: multiplying the sum of two latitudes in seconds by it gives their
// mean in radians.
constexpr double kHalfRadiansPerSecond = 2.424068405547684e-06;
constexpr double kE2 = 0.006768658;   // Clarke 1866 e^2
constexpr double kEp2 = 0.0068147849; // Clarke 1866 e'^2
// Each direction keeps its own rounding of the foot. The two differ by about one part in 1e9, so
// using one for both would move a coordinate of 1,000 km by about a millimetre.
constexpr double kFeetPerMetreForward = 3.28083333;
constexpr double kFeetPerMetreInverse = 3.2808333333333244;
constexpr double kMetresPerFootForward = 0.30480060960122;
constexpr double kMetresPerFootInverse = 0.3048006099;

// Callers scale the argument first, by 1e-4 for seconds and 1e-5 for feet or metres. The
// coefficient beside each call holds only for that scaling, so change both together.
double Cube(double v) {
    return v * v * v;
}

// (1 - e^2 sin^2 phi)^2 tan phi, the latitude term of the footpoint correction.
double FootTerm(double phi) {
    const double s = std::sin(phi);
    const double w = 1.0 - kE2 * s * s;
    return std::tan(phi) * w * w;
}

// Keeps a longitude difference in seconds within half a turn (648000") of the meridian.
double WrapSeconds(double lambdaSeconds, double centralMeridian) {
    // With the meridian at -612000 (170 W) and a longitude of 640000, the raw difference is
    // 1252000; one turn off the longitude gives -44000, a point just west of the meridian. Only
    // one turn is ever added or removed.
    if (lambdaSeconds - centralMeridian > 648000.0)
        lambdaSeconds -= 1296000.0;
    if (lambdaSeconds - centralMeridian < -648000.0)
        lambdaSeconds += 1296000.0;
    return lambdaSeconds - centralMeridian;
}

// The offset enters in millions of feet and squared, so both sides of the meridian agree and the
// meridian itself gives T5. At 500,000 ft, with T5 and q near 1, the factor grows by 0.25 /
// 881.749162, about 0.00028. T5 must not be zero.
double ScaleFactor(double T5, double phi, double eastingOffsetFeet) {
    const double c = std::cos(phi);
    const double q = 1.0 + kEp2 * c * c;
    const double e = eastingOffsetFeet * 1e-6;
    return T5 * (1.0 + q * q * e * e / (881.749162 * T5 * T5));
}

} // namespace

int CTTransverseMercator27::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"T1", &m_T1, 1.0}, {L"T2", &m_centralMeridian, 1.0},
        {L"T3", &m_T3, 1.0}, {L"T4", &m_T4, 1.0},
        {L"T5", &m_T5, 1.0}, {L"T6", &m_T6, 1.0},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    // The parameter counts west as positive while geodetic longitudes count east: 612000 becomes
    // -612000. The flip waits until the parameters are loaded.
    m_centralMeridian = -m_centralMeridian;
    return 1;
}

void CTTransverseMercator27::FootpointTerms(double phi, double delta, double& x, double& phi1Seconds) const {
    const double phiSeconds = kSecondsPerRadian * phi;
    const double s = std::sin(phi);
    const double W = std::sqrt(1.0 - kE2 * s * s);
    // The cubic term shortens the longitude difference before it is turned into metres: for one
    // degree, 3600, it takes off 3.9174 * 0.36^3, about 0.183 seconds.
    const double P = (delta - 3.9174 * Cube(delta * 1e-4)) * 30.92241724 * std::cos(phi) / W;
    x = P + 4.0831 * Cube(P * 1e-5);
    const double q = 2.552381e-09 * x * x;
    // The correction belongs at the footpoint latitude, which is not yet known. The first pass
    // evaluates it at phi, the second at that estimate; both add to phiSeconds, so the correction
    // is not counted twice.
    phi1Seconds = phiSeconds + q * FootTerm(phi);
    phi1Seconds = phiSeconds + q * FootTerm(kRadiansPerSecond * phi1Seconds);
}

double CTTransverseMercator27::Convergence(double delta, double phiSeconds, double phi1Seconds) const {
    // Evaluated midway between the point's latitude and its footpoint. Delta is in seconds, and
    // the division by 3600 makes the result degrees.
    const double phiM = kHalfRadiansPerSecond * (phi1Seconds + phiSeconds);
    const double s = std::sin(phiM), c = std::cos(phiM);
    return delta * (s + 1.9587e-12 * delta * delta * s * c * c) / 3600.0;
}

void CTTransverseMercator27::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phi = geodetic.x;
    const double phiSeconds = kSecondsPerRadian * phi;
    const double delta = WrapSeconds(kSecondsPerRadian * geodetic.y, m_centralMeridian);
    double x, phi1Seconds;
    FootpointTerms(phi, delta, x, phi1Seconds);
    // The cubic term takes the same scaled offset in units of 100,000 ft, so an offset of 200,000
    // ft adds 8 * T6 feet.
    const double E = m_T1 + kFeetPerMetreForward * m_T5 * x + m_T6 * Cube(3.28083333e-05 * m_T5 * x);
    const double phi1 = kRadiansPerSecond * phi1Seconds;
    // The difference from the origin's rectifying latitude, formed in whole minutes and seconds to
    // keep precision.
    const double sigma = (std::trunc(phi1Seconds / 60.0) - m_T3) * 60.0 + std::fmod(phi1Seconds, 60.0) - m_T4;
    const double c1 = std::cos(phi1), c1s = c1 * c1;
    // With T3 2460 and T4 0, a footpoint of 147605.25 seconds gives a sigma of 5.25. The sine and
    // cosine term then corrects for the uneven length of a second along the meridian. No false
    // northing is added.
    const double N =
        101.2794065 * m_T5 * (sigma - (1052.893882 - (4.483344 - 0.02352 * c1s) * c1s) * std::sin(phi1) * c1);
    // Scale and convergence are set before StoreGridFactors, which gets no arguments and can only
    // use what the object holds.
    m_scale = ScaleFactor(m_T5, phi, E - m_T1);
    m_convergence = Convergence(delta, phiSeconds, phi1Seconds);
    StoreGridFactors();
    grid.x = E * kMetresPerFootForward;
    grid.y = N * kMetresPerFootForward;
    grid.z = geodetic.z;
}

void CTTransverseMercator27::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double E = kFeetPerMetreInverse * grid.x;
    const double E1 = E - m_T1;
    // Undoes the cubic easting term in two passes, both subtracting from E1. With T6 1 and E1
    // 200,000, E2 is 199,992 and E3 199,992.00096, which Forward's formula takes back to 200,000.
    const double E2 = E1 - m_T6 * Cube(E1 * 1e-5);
    const double E3 = E1 - m_T6 * Cube(E2 * 1e-5);
    const double xm = kMetresPerFootInverse * E3 / m_T5;
    // Seconds here count from the whole minutes of T3, which keeps them small. T3 / 60 degrees
    // must be added back wherever a real angle is needed.
    const double sigma = 0.009873675553 * kFeetPerMetreInverse * grid.y / m_T5 + m_T4;
    const double phiA = (sigma / 3600.0 + m_T3 / 60.0) * krav::kDegToRad;
    const double ca = std::cos(phiA), cas = ca * ca;
    const double phi1Seconds = sigma + (1047.54671 + (6.19276 + 0.050912 * cas) * cas) * std::sin(phiA) * ca;
    const double phi1 = (phi1Seconds / 3600.0 + m_T3 / 60.0) * krav::kDegToRad;
    // The footpoint is already known in this direction, so the correction needs no second pass as
    // it does in FootpointTerms.
    const double phiSecondsOfTerm = phi1Seconds - 2.552381e-09 * xm * xm * FootTerm(phi1);
    const double phi = (phiSecondsOfTerm / 3600.0 + m_T3 / 60.0) * krav::kDegToRad;
    // This value and the next reverse the cubic step from P to x in FootpointTerms, again by
    // estimating once and correcting from xm.
    const double a = xm - 4.0831 * Cube(xm * 1e-5);
    const double s = std::sin(phi);
    const double P = (xm - 4.0831 * Cube(a * 1e-5)) * std::sqrt(1.0 - kE2 * s * s) / (30.92241724 * std::cos(phi));
    // Reverses the cubic shortening of the longitude difference. The sum is not wrapped, so a
    // point across the 180 degree line from its meridian comes out beyond 180.
    const double lambdaSeconds = m_centralMeridian + P + 3.9174 * Cube((P + 3.9174 * Cube(P * 1e-4)) * 1e-4);
    geodetic.x = phi;
    geodetic.y = (lambdaSeconds / 3600.0) * krav::kDegToRad;
    geodetic.z = grid.z;

    m_scale = ScaleFactor(m_T5, phi, E - m_T1);
    // Convergence at the result, from its own latitude in seconds and the footpoint of Forward.
    const double delta = lambdaSeconds - m_centralMeridian;
    const double phiSeconds = kSecondsPerRadian * phi;
    double x, phi1Result;
    FootpointTerms(phi, delta, x, phi1Result);
    m_convergence = Convergence(delta, phiSeconds, phi1Result);
    StoreGridFactors();
}

namespace {

// Convergence in degrees of the Alaska zones at L = (lambda" - CM') 1e-4 and the latitude's cosine.
double AlaskaConvergence(double L, double c) {
    // The root gives a sine that is never negative, which holds for northern latitudes only. One
    // degree from the meridian (L 0.36) at latitude 60 gives about 0.866 degrees.
    const double s = std::sqrt(1.0 - c * c);
    const double c2 = c * c, c4 = c2 * c2, c6 = c4 * c2;
    return L * s *
           (10000.0 + 7.83481 * (c2 + 0.02044 * c4 + 9e-05 * c6) * L * L + 0.003683 * (3.0 * c4 - c2) * L * L * L * L) /
           3600.0;
}

double AlaskaScale(double c, double Q) {
    const double q = 1.0 + kEp2 * c * c;
    // The same formula as ScaleFactor with T5 fixed at 0.9999: the long constant equals 1 /
    // (881.749162 * 0.9999^2), so the two numbers must change together.
    return 0.9999 * (1.0 + 0.0011343362410670325 * q * q * Q * Q);
}

} // namespace

int CTTransverseMercatorForAlaska27::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"C", &m_C, 1.0},
        {L"CM", &m_centralMeridian, 1.0},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    m_centralMeridian = -m_centralMeridian;
    return 1;
}

void CTTransverseMercatorForAlaska27::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phiSeconds = 3600.0 * krav::kRadToDeg * geodetic.x;
    const double lambdaSeconds = 3600.0 * krav::kRadToDeg * geodetic.y;
    const double c = std::cos(geodetic.x);
    const double s = std::sqrt(1.0 - c * c);
    const double c2 = c * c, c4 = c2 * c2, c6 = c4 * c2;
    double L = (lambdaSeconds - m_centralMeridian) * 1e-4;
    // L is already in units of 10,000 seconds, so a full turn of 1296000 is 129.6 here, while the
    // tests use plain seconds.
    if (lambdaSeconds - m_centralMeridian > 648000.0)
        L -= 129.6;
    if (lambdaSeconds - m_centralMeridian < -648000.0)
        L += 129.6;
    const double L2 = L * L, L4 = L2 * L2;
    const double V = std::sqrt(1.0 + kEp2 * c2);
    const double E = m_C + 1017862.15 * L * c / V *
                               (1.0 - (1.0 - 2.0 * c2 - 0.00681478 * c4) * 0.000391740509 * L2 +
                                (1.0 - 20.0 * c2 + 23.6047 * c4 + 0.4907 * c6) * 4.60382e-08 * L4);
    // Terms in L vanish on the meridian. There, latitude 54 (194400 seconds) leaves 499.94558
    // after the constant, and the sine and cosine term takes off the same amount, so the northing
    // is 0.
    const double N =
        24673.6748 * L2 * s * c / V *
            (1.0 + (6.0 * c2 - 1.0 + 0.06133306 * c4 + 0.00018577 * c6) * 0.0001958703 * L2 +
             (1.0 - 60.0 * c2 + 117.75 * c4 + 4.089 * c6) * 1.5346e-08 * L4) +
        101.269278503 * (phiSeconds - 193900.05442 - (1052.893943 - 4.483386 * c2 + 0.023559 * c4) * s * c);
    m_convergence = AlaskaConvergence(L, c);
    m_scale = AlaskaScale(c, (E - m_C) * 1e-6);
    StoreGridFactors();
    grid.x = E * kMetresPerFootForward;
    grid.y = N * kMetresPerFootForward;
    grid.z = geodetic.z;
}

void CTTransverseMercatorForAlaska27::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double E = kFeetPerMetreInverse * grid.x;
    const double Y = kFeetPerMetreInverse * grid.y;
    const double sigma = 0.00987466302498 * Y + 193900.05442;
    const double ca = std::cos((sigma / 3600.0) * krav::kDegToRad);
    const double sa = std::sqrt(1.0 - ca * ca);
    const double phi1Seconds = sigma + (1047.546691 + 6.193011 * ca * ca + 0.050699 * ca * ca * ca * ca) * sa * ca;
    const double c = std::cos((phi1Seconds / 3600.0) * krav::kDegToRad);
    // Powers of the secant and the tangent at the footpoint, all from its cosine. The root again
    // assumes a northern latitude, and the cosine must not be zero.
    const double g = 1.0 / (c * c), h = 1.0 / (c * c * c * c), t = std::sqrt(g - 1.0);
    const double A = kEp2 * c * c, B = 1.0 + A;
    const double Q = (E - m_C) * 1e-6, Q2 = Q * Q, Q4 = Q2 * Q2;
    // Unlike L in Forward, this one is in whole seconds, hence the 1e-4 when it goes to
    // AlaskaConvergence below. It is odd in Q and so keeps the side of the meridian.
    const double L = (std::sqrt(B) / c) * Q * 9824.513072 *
                     (1.0 - (2.0 * g + A - 1.0) * B * Q2 * 0.00037811208 +
                      (24.0 * h + 1.054 - 20.0 * g - 0.0136 * c * c) * B * B * Q4 * 4.2890624e-08);
    const double lambdaSeconds = m_centralMeridian + L;
    // Only even powers of Q appear, so points equally far east and west of the meridian get the
    // same latitude.
    const double phiSeconds =
        phi1Seconds -
        t * B * B * Q2 * 233.973645 *
            (1.0 - (0.081359 * c * c + 3.0 * g + 0.000279 * c * c * c * c + 1.9591113) * Q2 * 0.00018905604 +
             (45.0 * h + 15.5 - 0.307 * g + 1.53 * c * c) * B * Q4 * 1.42969e-08);
    geodetic.x = (phiSeconds / 3600.0) * krav::kDegToRad;
    geodetic.y = (lambdaSeconds / 3600.0) * krav::kDegToRad;
    geodetic.z = grid.z;
    const double cr = std::cos(geodetic.x);
    m_convergence = AlaskaConvergence((lambdaSeconds - m_centralMeridian) * 1e-4, cr);
    m_scale = AlaskaScale(cr, Q);
    StoreGridFactors();
}
