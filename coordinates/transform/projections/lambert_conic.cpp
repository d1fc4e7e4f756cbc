/*
 * Computes Lambert conformal conic grids with one standard parallel, with two, and in the Belgian
 * variant. Initialize reads the parameters and leaves the cone constant, r0 and the false origin
 * in the shared core, so it must succeed before a conversion runs. From WGS 84 the base class
 * first yields geodetic coordinates, which the core then projects; the way back runs the two steps
 * in reverse. The core itself stays const but writes scale and convergence into the projection
 * object, so each conversion overwrites those of the one before.
 */
#include "coordinates/transform/projections/lambert_conic.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CKRAVLambert1P, CKRAVLatLongProj)
KRAV_IMPLEMENT_DYNCREATE(CKRAVLambert2P, CKRAVLatLongProj)
KRAV_IMPLEMENT_DYNCREATE(CKRAVLambert2PBelgium, CKRAVLatLongProj)

namespace {

// The Belgian 1972 grid angle, 29.2985" in radians, as the system holds it.
constexpr double kBelgianAngle = 0.00014204313635987745;

double Isometric(const CKRAVLatLongProj& e, double phi) {
    return e.IsometricLatitude(std::sin(phi));
}

// The common start of the two-parallel kinds.
int StartTwoParallels(CKRAVLatLongProj& projection, KRAVLambertCore& core, const CS_CoordinateSystem* system) {
    // The false northing goes to a local because the core holds only the adjusted value that
    // PrepareTwoParallels derives from it.
    double originLatitude = 0.0, parallel1 = 0.0, parallel2 = 0.0, falseNorthing = 0.0;
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_origin", &originLatitude, krav::kDegToRad},
        {L"central_meridian", &core.lambda0, krav::kDegToRad},
        {L"standard_parallel_1", &parallel1, krav::kDegToRad},
        {L"standard_parallel_2", &parallel2, krav::kDegToRad},
        {L"false_easting", &core.falseEasting, 1.0},
        {L"false_northing", &falseNorthing, 1.0},
    };
    if (!krav::StartProjection(projection, system, requests))
        return 0;
    core.PrepareTwoParallels(projection, originLatitude, parallel1, parallel2, falseNorthing);
    return 1;
}

} // namespace

void KRAVLambertCore::PrepareTwoParallels(CKRAVLatLongProj& e, double originLatitude, double parallel1,
                                          double parallel2, double falseNorthingAtOrigin) {
    const double m1 = std::cos(parallel1) * e.PrimeVerticalRadiusFromSine(std::sin(parallel1));
    const double m2 = std::cos(parallel2) * e.PrimeVerticalRadiusFromSine(std::sin(parallel2));
    const double L1 = Isometric(e, parallel1), L2 = Isometric(e, parallel2);
    // A parallel of true scale has radius m / n, so the two radii give m1 / m2 = exp(n (L2 - L1)),
    // solved here for n. The parallels must differ, since equal ones make this 0 / 0, and must not
    // mirror each other about the equator, which gives n = 0 and no cone.
    n = std::log(m1 / m2) / (L2 - L1);
    e.InitLatitudeSeries(n);
    const double L0 = e.m_originIsometric;
    const double phi0 = std::asin(n);
    const double N0 = e.PrimeVerticalRadiusFromSine(n);
    // k is the point scale on the parallel of sine n. It makes the radius at the second parallel
    // r0 exp(-n (L2 - L0)) = m2 / n, hence scale 1 there.
    const double k = m2 * std::exp(n * (L2 - L0)) / (std::cos(phi0) * N0);
    r0 = k * N0 / std::tan(phi0);
    // Moves the grid so that the false origin, not the parallel of sine n, gets the false northing.
    falseNorthing = falseNorthingAtOrigin + r0 * (std::exp(n * (L0 - Isometric(e, originLatitude))) - 1.0);
}

void KRAVLambertCore::Forward(CKRAVLatLongProj& p, const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) const {
    const double phi = geodetic.x;
    double s, c;
    p.SinCosLatitude(phi, s, c);
    const double L = p.IsometricLatitude(s);
    // The cone narrows longitude by n: with n = 0.7 and no rotation, a point 3 degrees east of
    // lambda0 gets theta = 2.1 degrees, which is also its convergence.
    const double theta = n * NormalizeLongitudeDifference(geodetic.y, lambda0) - rotation;
    const double r = r0 * std::exp(-n * (L - p.m_originIsometric));
    grid.x = falseEasting + r * std::sin(theta);
    grid.y = falseNorthing + r0 - r * std::cos(theta);
    grid.z = geodetic.z;
    p.m_scale = n * r * std::sqrt(1.0 - p.m_e2 * s * s) / (p.m_a * c);
    p.m_convergence = krav::kRadToDeg * theta;
    p.StoreGridFactors();
}

void KRAVLambertCore::Inverse(CKRAVLatLongProj& p, const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) const {
    const double dE = grid.x - falseEasting;
    // For a southern cone n and r0 are negative, so dE and D are both negative near the central
    // meridian. The plain quotient cancels that common sign, where atan2 would land near 180
    // degrees.
    const double D = r0 - (grid.y - falseNorthing);
    // The Belgian form takes the quadrant from both signs; the others keep the system's quotient.
    const double theta = belgian ? std::atan2(dE, D) : std::atan(dE / D);
    geodetic.y = (theta + rotation) / n + lambda0;
    const double rho2 = dE * dE + D * D;
    // Halving the logarithm of the squared ratio saves a root and makes the sign of r0 irrelevant.
    const double L = p.m_originIsometric - std::log(rho2 / (r0 * r0)) / (2.0 * n);
    const double phi = p.LatitudeFromIsometric(L);
    geodetic.x = phi;
    geodetic.z = grid.z;
    double s, c;
    p.SinCosLatitude(phi, s, c);
    p.m_scale = n * std::sqrt(rho2) * std::sqrt(1.0 - p.m_e2 * s * s) / (p.m_a * c);
    p.m_convergence = krav::kRadToDeg * theta;
    p.StoreGridFactors();
}

void KRAVLambertCore::FromWGS84(CKRAVLatLongProj& p, const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) const {
    CKRAVGeoPos geodetic;
    // The qualified name bypasses virtual dispatch: a plain call would reach the override in
    // KRAVLambertProjection, which calls FromWGS84 again without end. IntoWGS84 needs the same.
    p.CKRAVLatLongProj::TransFromWGS84(wgs84, geodetic);
    Forward(p, geodetic, grid);
    p.SetResult(KRAV_GRID_EASTING, grid.x);
    p.SetResult(KRAV_GRID_NORTHING, grid.y);
}

void KRAVLambertCore::IntoWGS84(CKRAVLatLongProj& p, const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) const {
    CKRAVGeoPos geodetic;
    Inverse(p, grid, geodetic);
    p.CKRAVLatLongProj::TransIntoWGS84(geodetic, wgs84);
}

bool KRAVLambertProjection::ConvertsWithoutLibraryState() const {
    const CKRAVRuntimeClass* own = GetRuntimeClass();
    // The runtime class must match exactly, so a further derived class with its own record gets
    // false.
    return (own == KRAV_RUNTIME_CLASS(CKRAVLambert1P) || own == KRAV_RUNTIME_CLASS(CKRAVLambert2P) ||
            own == KRAV_RUNTIME_CLASS(CKRAVLambert2PBelgium)) &&
           m_ntv2 == nullptr && DatumIsSelfContained();
}

int CKRAVLambert1P::Initialize(const CS_CoordinateSystem* system) {
    double phi0 = 0.0, k0 = 1.0;
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_origin", &phi0, krav::kDegToRad},
        {L"central_meridian", &m_lambert.lambda0, krav::kDegToRad},
        {L"scale_factor", &k0, 1.0},
        {L"false_easting", &m_lambert.falseEasting, 1.0},
        {L"false_northing", &m_lambert.falseNorthing, 1.0},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    // The origin parallel is itself the one of sine n, so its radius is r0 and the false northing
    // needs no adjustment. An origin on the equator gives no cone: n is 0 and r0 divides by tan 0.
    m_lambert.n = std::sin(phi0);
    InitLatitudeSeries(m_lambert.n);
    m_lambert.r0 = k0 * PrimeVerticalRadiusFromSine(m_lambert.n) / std::tan(phi0);
    return 1;
}

int CKRAVLambert2P::Initialize(const CS_CoordinateSystem* system) {
    return StartTwoParallels(*this, m_lambert, system);
}

int CKRAVLambert2PBelgium::Initialize(const CS_CoordinateSystem* system) {
    m_lambert.rotation = kBelgianAngle;
    m_lambert.belgian = true;
    return StartTwoParallels(*this, m_lambert, system);
}
