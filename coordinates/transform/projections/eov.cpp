#include "coordinates/transform/projections/eov.h"

#include "coordinates/transform/projections/projection_support.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(KRAVObliqueMercatorHD72, CKRAVLatLongProj)

namespace {
// The constants of the Hungarian computation, exactly as the system has always used them (radians
// unless said otherwise).
constexpr double kPhi0 = 0.823213630523992;       // 47 deg 10', origin of the latitude series
constexpr double kPhiSphere0 = 0.822438208856524; // its latitude on the Gauss sphere
constexpr double kLambda0 = 0.332460295324692;    // central longitude
constexpr double kPhiN = 0.822050077689329;       // 47 deg 06', centre of the oblique projection
constexpr double kSecondsPerRadian = 206264.806247;
constexpr double kRadiansPerSecond = 4.848136811097625e-06;
constexpr double kLongitudeFactor = 1.0007197049;
constexpr double kLongitudeFactorInverse = 0.9992808127026219;
constexpr double kRadius = 6379296.41898993; // sphere radius with the scale factor, metres
constexpr double kRadiusInverse = 1.567570989526672e-07;
// Forward and inverse use pi/4 with different last digits; kept so results match the system's.
constexpr double kQuarterPiForward = 0.7853981633974475;
constexpr double kQuarterPiInverse = 0.7853981633974483;

// atan(s / sqrt(1 - s^2)), the arc sine as the computation writes it.
double ArcSine(double s) {
    return std::atan(s / std::sqrt(1.0 - s * s));
}
} // namespace

int KRAVObliqueMercatorHD72::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"false_easting", &m_falseEasting, 1.0},
        {L"false_northing", &m_falseNorthing, 1.0},
    };
    return krav::StartProjection(*this, system, requests);
}

void KRAVObliqueMercatorHD72::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double d = (geodetic.x - kPhi0) * kSecondsPerRadian;
    const double phiS = ((d * 2.4323e-08 + 0.99844601) * d - 5.3e-15 * d * d * d) * kRadiansPerSecond + kPhiSphere0;
    const double dLambda = (geodetic.y - kLambda0) * kLongitudeFactor;
    const double s = std::cos(kPhiN) * std::sin(phiS) - std::cos(dLambda) * std::sin(kPhiN) * std::cos(phiS);
    const double phiP = ArcSine(s);
    const double t = std::sin(dLambda) / std::cos(phiP) * std::cos(phiS);
    const double lambdaP = ArcSine(t);
    grid.x = lambdaP * kRadius + m_falseEasting;
    grid.y = std::log(std::tan(phiP / 2.0 + kQuarterPiForward)) * kRadius + m_falseNorthing;
    grid.z = geodetic.z;
}

void KRAVObliqueMercatorHD72::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double phiP = 2.0 * (std::atan(std::exp((grid.y - m_falseNorthing) * kRadiusInverse)) - kQuarterPiInverse);
    const double lambdaP = (grid.x - m_falseEasting) * kRadiusInverse;
    const double s = std::cos(lambdaP) * std::cos(phiP) * std::sin(kPhiN) + std::sin(phiP) * std::cos(kPhiN);
    const double phiS = ArcSine(s);
    const double t = std::cos(phiP) / std::cos(phiS) * std::sin(lambdaP);
    const double dLambda = ArcSine(t);
    const double d = (phiS - kPhiSphere0) * kSecondsPerRadian;
    geodetic.x = (1.00155641 * d - 2.4436e-08 * d * d + 6.5e-15 * d * d * d) * kRadiansPerSecond + kPhi0;
    geodetic.y = dLambda * kLongitudeFactorInverse + kLambda0;
    geodetic.z = grid.z;
}
