/*
 * Carries points between WGS 84 and a site's ground frame. On the way out a point is shifted to
 * the ellipsoid, projected, then scaled and turned about the false origin; that scale needs the
 * point's own factors, so the way back has to iterate for them. The projection object doubles as
 * shared state: Forward and Inverse leave m_scale on it, and the WGS 84 conversions read it right
 * afterwards. Both Initialize methods read the parameters, prepare the core and set the azimuth,
 * in that order.
 */
#include "coordinates/transform/projections/ground_system.h"

#include "coordinates/transform/engine/krav_math.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CTGround, CKRAVLatLongProj)
KRAV_IMPLEMENT_DYNCREATE(CTGroundAzimuth, CKRAVLatLongProj)

namespace {
// The five passes of the way back from the ground; the system has always made exactly five, with no
// convergence test, and a site's points settle far below a millimetre in them.
constexpr int kGroundPasses = 5;
} // namespace

// The caller's array needs room for rows 0 to 4 and takes its own rows from index 5. The rows hold
// addresses of this core's fields, so the core must stay in place until they are read.
void KRAVGroundCore::OriginRequests(KRAVParameterRequest* rows) {
    rows[0] = {L"latitude_of_origin", &stereo.phi0, krav::kDegToRad};
    rows[1] = {L"longitude_of_origin", &stereo.lambda0, krav::kDegToRad};
    rows[2] = {L"height_of_origin", &heightOfOrigin, 1.0};
    rows[3] = {L"ground_easting", &stereo.falseEasting, 1.0};
    rows[4] = {L"ground_northing", &stereo.falseNorthing, 1.0};
}

void KRAVGroundCore::Prepare(const CKRAVLatLongProj& ellipsoid) {
    stereo.k0 = 1.0;
    stereo.Prepare(ellipsoid);
    originFactor = ellipsoid.HeightScaleFactor(stereo.phi0, heightOfOrigin);
}

// Keeps the angle and its matrix in step. Under an azimuth of 90 degrees a grid offset 100 m due
// east (u = 100, w = 0) becomes x = 0, y = 100: the chosen direction lands on the positive y axis.
void KRAVGroundCore::SetAzimuth(double radians) {
    azimuth = radians;
    rotation[0] = std::cos(radians);
    rotation[1] = -std::sin(radians);
    rotation[2] = std::sin(radians);
    rotation[3] = std::cos(radians);
}

double KRAVGroundCore::CombinedScale(double scale, double heightFactor) const {
    // With H0 = 0.9999, k = 1 and H = 0.9997, S is 0.9998, and 1000 m on the grid become about
    // 1000.2 m on the ground.
    return HalfSumOfProducts(originFactor, stereo.k0, scale, heightFactor);
}

void KRAVGroundCore::GridToGround(double scale, double heightFactor, const CKRAVGeoPos& grid,
                                  CKRAVGeoPos& ground) const {
    const double S = CombinedScale(scale, heightFactor);
    const double u = (grid.x - stereo.falseEasting) / S;
    const double w = (grid.y - stereo.falseNorthing) / S;
    ground.x = stereo.falseEasting + u * rotation[0] + w * rotation[1];
    ground.y = stereo.falseNorthing + u * rotation[2] + w * rotation[3];
    ground.z = grid.z;
}

void KRAVGroundCore::GroundToGrid(double scale, double heightFactor, const CKRAVGeoPos& ground,
                                  CKRAVGeoPos& grid) const {
    const double S = CombinedScale(scale, heightFactor);
    // Multiplying by S undoes the division in GridToGround, and the swapped off-diagonal terms
    // below are the transposed, hence inverse, rotation. The round trip closes only if both get
    // the same two factors.
    const double u = (ground.x - stereo.falseEasting) * S;
    const double w = (ground.y - stereo.falseNorthing) * S;
    grid.x = stereo.falseEasting + u * rotation[0] + w * rotation[2];
    grid.y = stereo.falseNorthing + u * rotation[1] + w * rotation[3];
    grid.z = ground.z;
}

void KRAVGroundCore::Forward(CKRAVLatLongProj& projection, const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) const {
    stereo.Forward(projection, geodetic.x, geodetic.y, grid.x, grid.y, projection.m_convergence, projection.m_scale);
    projection.StoreGridFactors();
    grid.z = geodetic.z;
}

void KRAVGroundCore::Inverse(CKRAVLatLongProj& projection, const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) const {
    stereo.Inverse(projection, grid.x, grid.y, geodetic.x, geodetic.y, projection.m_convergence, projection.m_scale);
    projection.StoreGridFactors();
    geodetic.z = grid.z;
}

void KRAVGroundCore::FromWGS84(CKRAVLatLongProj& projection, const CKRAVGeoPos& wgs84, CKRAVGeoPos& ground) const {
    CKRAVGeoPos geodetic, grid;
    // The qualified call skips virtual dispatch: the override would come straight back here and
    // recurse without end.
    projection.CKRAVLatLongProj::TransFromWGS84(wgs84, geodetic);
    Forward(projection, geodetic, grid);
    const double H = projection.HeightScaleFactor(geodetic.x, geodetic.z);
    GridToGround(projection.m_scale, H, grid, ground);
    ground.z = geodetic.z;
    projection.SetResult(KRAV_GRID_EASTING, ground.x);
    projection.SetResult(KRAV_GRID_NORTHING, ground.y);
}

void KRAVGroundCore::IntoWGS84(CKRAVLatLongProj& projection, const CKRAVGeoPos& ground, CKRAVGeoPos& wgs84) const {
    // The factors depend on the position being sought, so the first pass takes both as 1 and each
    // later one uses those of the position before. The height is known from the start; only the
    // latitude changes H.
    double k = 1.0, H = 1.0;
    CKRAVGeoPos grid, geodetic;
    for (int pass = 0; pass < kGroundPasses; ++pass) {
        GroundToGrid(k, H, ground, grid);
        Inverse(projection, grid, geodetic);
        k = projection.m_scale;
        H = projection.HeightScaleFactor(geodetic.x, ground.z);
    }
    geodetic.z = ground.z;
    projection.CKRAVLatLongProj::TransIntoWGS84(geodetic, wgs84);
}

int CTGround::Initialize(const CS_CoordinateSystem* system) {
    KRAVParameterRequest requests[8];
    m_ground.OriginRequests(requests);
    requests[5] = {L"latitude_of_target", &m_targetLatitude, krav::kDegToRad};
    requests[6] = {L"longitude_of_target", &m_targetLongitude, krav::kDegToRad};
    requests[7] = {L"height_of_target", &m_targetHeight, 1.0};
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    const KRAVStereographicCore& s = m_ground.stereo;
    // A target on the origin gives no direction. 6366707.019493706 m is the mean radius of the
    // system's distance check (a quarter meridian / (pi / 2)).
    const double dPhi = (m_targetLatitude - s.phi0) * std::cos(s.phi0);
    const double dLambda = m_targetLongitude - s.lambda0;
    if (6366707.019493706 * std::sqrt(dPhi * dPhi + dLambda * dLambda) < 0.01)
        return 0;
    // Forward uses the stereographic constants, so Prepare comes first; it does not use the
    // rotation, so the azimuth may still be unset while the two points are projected.
    m_ground.Prepare(*this);
    CKRAVGeoPos origin0(s.phi0, s.lambda0, m_ground.heightOfOrigin),
        target(m_targetLatitude, m_targetLongitude, m_targetHeight);
    CKRAVGeoPos originGrid, targetGrid;
    Forward(origin0, originGrid);
    Forward(target, targetGrid);
    m_ground.SetAzimuth(krav::kDegToRad * GridAzimuth(targetGrid.x, targetGrid.y, originGrid.x, originGrid.y));
    return 1;
}

int CTGroundAzimuth::Initialize(const CS_CoordinateSystem* system) {
    KRAVParameterRequest requests[6];
    m_ground.OriginRequests(requests);
    // Read into a local, not the core's azimuth field, because the conversions use the rotation,
    // which SetAzimuth fills.
    double azimuth = 0.0;
    requests[5] = {L"azimuth_of_target", &azimuth, krav::kDegToRad};
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    m_ground.Prepare(*this);
    m_ground.SetAzimuth(azimuth);
    return 1;
}
