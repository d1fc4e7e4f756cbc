#include "coordinates/transform/projections/double_stereo.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/grids/rou_grid_file.h"
#include "coordinates/transform/projections/projection_support.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CTDoubleStereo, CKRAVLatLongProj)

namespace {

// The Romanian plane similarities: translation x, y (m), scale (ppm), rotation (arc seconds), from
// the projection's coordinates to the national ones and back.
struct Similarity {
    double tx, ty, ppm, rotation;
};
const Similarity kStereo1930Forward = {-32701.361, 13962.1632, 13.97707176, -1006.26886396};
const Similarity kStereo1930Backward = {32768.6284, -13802.2702, -13.97689927, 1006.26886393};
const Similarity kStereo1970Forward = {119.7358, 31.8051, 0.11559991, -0.22739706};
const Similarity kStereo1970Backward = {-119.7358, -31.8051, -0.11559991, 0.22739706};

// A fresh similarity for each point, as the library's plane similarity works.
void Apply(const Similarity& s, double& x, double& y) {
    Helmert2D helmert(s.tx, s.ty, s.ppm, s.rotation);
    helmert.Transform(x, y);
    x = helmert.GetX();
    y = helmert.GetY();
}

// The Bessel 1841 ellipsoid the RD chain works on, as its callers have always passed it.
constexpr double kBesselA = 6377397.155;
constexpr double kBesselF = 0.003342773182174806;

bool IsRomanian(int variant) {
    return variant == KRAV_DS_STEREO1930 || variant == KRAV_DS_STEREO1970;
}

bool IsDutch(int variant) {
    return variant == KRAV_DS_RD2000 || variant == KRAV_DS_RD2004;
}

RDTransformation& RdFor(int variant) {
    return krav::RdTransformation(variant == KRAV_DS_RD2000 ? 0 : 1);
}

// The RD chain from WGS 84 geocentric to corrected RD coordinates, in the order of the RD objects'
// steps; 1 when every step succeeded (the correction grids are found and cover the point).
struct RdResult {
    double X, Y, Z, latitude, longitude, height, x, y;
};

int RdChainFrom(RDTransformation& rd, const CKRAVGeoPos& wgs84, RdResult& r) {
    double px, py;
    return rd.WGS84ToBesselGeocentric(wgs84.x, wgs84.y, wgs84.z, r.X, r.Y, r.Z) &&
           rd.GeocentricToBesselGeographic(r.X, r.Y, r.Z, r.latitude, r.longitude, r.height, kBesselA, kBesselF) &&
           rd.BesselGeographicToRD(r.latitude, r.longitude, px, py) && rd.ApplyCorrection(px, py, r.x, r.y);
}

// The way back from RD coordinates and a Bessel height to WGS 84 geocentric.
int RdChainInto(RDTransformation& rd, const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    double px, py, latitude, longitude, X, Y, Z;
    return rd.RemoveCorrection(grid.x, grid.y, px, py) && rd.RDToBesselGeographic(px, py, latitude, longitude) &&
           rd.BesselGeographicToGeocentric(latitude, longitude, grid.z, X, Y, Z) &&
           rd.BesselGeocentricToWGS84(X, Y, Z, wgs84.x, wgs84.y, wgs84.z);
}

} // namespace

int CTDoubleStereo::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_origin", &m_phi0, krav::kDegToRad},
        {L"central_meridian", &m_lambda0, krav::kDegToRad},
        {L"scale_factor", &m_k0, 1.0},
        {L"false_easting", &m_falseEasting, 1.0},
        {L"false_northing", &m_falseNorthing, 1.0},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    const double sinPhi0 = std::sin(m_phi0);
    const double cosPhi0 = std::cos(m_phi0);
    m_n = std::sqrt(1.0 + m_e2 * std::pow(cosPhi0, 4.0) / (1.0 - m_e2));
    m_chi0 = std::asin(sinPhi0 / m_n);
    m_Lambda0 = m_n * m_lambda0;
    m_sinChi0 = std::sin(m_chi0);
    m_cosChi0 = std::cos(m_chi0);
    if (std::fabs(std::fabs(m_phi0) - krav::kHalfPi) <= 1e-11) {
        // At a pole both terms of the ratio below are infinite (or zero); n is 1 there and the
        // ratio tends to ((1 + e) / (1 - e))^(e/2), its inverse at the south pole.
        m_chi0 = m_phi0 > 0.0 ? krav::kHalfPi : -krav::kHalfPi;
        m_sinChi0 = m_phi0 > 0.0 ? 1.0 : -1.0;
        m_cosChi0 = 0.0;
        m_c = std::pow((1.0 + m_e) / (1.0 - m_e), m_sinChi0 * m_e / 2.0);
    } else {
        m_c = std::tan(krav::kQuarterPi + m_chi0 / 2.0) / std::pow(ExpIsometricLatitude(m_phi0, sinPhi0), m_n);
    }
    m_R = GaussianRadius(sinPhi0);
    m_logC = std::log(m_c);

    // One Romanian shift grid serves the whole library: each start of a double stereographic system
    // makes it the grid of its own kind (or none).
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    RouGridFile& grid = krav::RouTransformationGrid();
    if (m_variant == KRAV_DS_STEREO1930)
        grid.Open(krav::LibraryDataFolder() + L"\\Projection\\ROU\\ETRS89_Stereo30_2DJ.GRD");
    else if (m_variant == KRAV_DS_STEREO1970)
        grid.Open(krav::LibraryDataFolder() + L"\\Projection\\ROU\\ETRS89_KRASOVSCHI42_2DJ.GRD");
    else
        grid.Close();
    return 1;
}

double CTDoubleStereo::SphereTerm(double phi) const {
    return std::pow(ExpIsometricLatitude(phi, std::sin(phi)), m_n);
}

void CTDoubleStereo::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    double Lambda = m_n * geodetic.y - m_Lambda0;
    if (Lambda > m_n * krav::Pi())
        Lambda -= 2.0 * m_n * krav::Pi();
    if (Lambda < -m_n * krav::Pi())
        Lambda += 2.0 * m_n * krav::Pi();
    const double chi = 2.0 * std::atan(m_c * SphereTerm(geodetic.x)) - krav::kHalfPi;
    const double sinChi = std::sin(chi), cosChi = std::cos(chi);
    const double sinL = std::sin(Lambda), cosL = std::cos(Lambda);
    const double K = 2.0 * m_R * m_k0 / (1.0 + m_sinChi0 * sinChi + m_cosChi0 * cosChi * cosL);
    const double dx = K * cosChi * sinL;
    const double dy = K * (m_cosChi0 * sinChi - m_sinChi0 * cosChi * cosL);
    grid.x = m_falseEasting + dx;
    grid.y = m_falseNorthing + dy;
    // The forward scale is the system's approximation in the distance from the origin.
    m_scale = m_k0 + (dx * dx + dy * dy) / (4.0 * m_k0 * m_R * m_R);
    m_convergence = krav::kRadToDeg *
                    std::atan2((m_sinChi0 + sinChi) * sinL, (1.0 + m_sinChi0 * sinChi) * cosL + m_cosChi0 * cosChi);
    StoreGridFactors();
}

void CTDoubleStereo::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double u = (grid.x - m_falseEasting) / m_k0;
    const double v = (grid.y - m_falseNorthing) / m_k0;
    const double r = std::sqrt(u * u + v * v);
    const double du = r < 1e-9 ? 1.0 : u / r;
    const double dv = r < 1e-9 ? 0.0 : v / r;
    // psi = 2 atan(rho): its sine and cosine by the half-angle tangent.
    const double rho = r / (2.0 * m_R), rho2 = rho * rho;
    const double sinPsi = 2.0 * rho / (1.0 + rho2), cosPsi = (1.0 - rho2) / (1.0 + rho2);
    const double sinChi = m_cosChi0 * sinPsi * dv + m_sinChi0 * cosPsi;
    // The two-argument form gives every longitude around the origin, which the polar aspect needs.
    const double Lambda = std::atan2(sinPsi * du, m_cosChi0 * cosPsi - m_sinChi0 * sinPsi * dv);
    const double lambda = (Lambda + m_Lambda0) / m_n;
    double phi, sinPhi, cosPhi, cosChi;
    if (r >= 1e-9 && std::fabs(sinChi) > std::sin(1e-9) && std::fabs(sinChi) < 1.0) {
        // c w^n = tan(pi/4 + chi/2), so the isometric latitude is (atanh(sin chi) - ln c) / n,
        // and its sinh the tangent of the conformal latitude.
        const double isometric = (std::atanh(sinChi) - m_logC) / m_n;
        const double tau = krav::TangentFromConformalTangent(std::sinh(isometric), m_e);
        phi = std::atan(tau);
        cosPhi = 1.0 / std::sqrt(1.0 + tau * tau);
        sinPhi = tau * cosPhi;
        cosChi = std::sqrt((1.0 - sinChi) * (1.0 + sinChi));
    } else {
        // The origin inverts to itself exactly; on the equator and at the pole the geodetic
        // latitude is the sphere's.
        const double chi = std::asin(sinChi);
        phi = r < 1e-9 ? m_phi0 : chi;
        sinPhi = std::sin(phi);
        cosPhi = std::cos(phi);
        cosChi = std::cos(chi);
    }
    // Scale and convergence at the result, the scale by its exact formula.
    const double sinL = std::sin(Lambda), cosL = std::cos(Lambda);
    const double denominator = 1.0 + m_sinChi0 * sinChi + m_cosChi0 * cosChi * cosL;
    const double radius = m_a / std::sqrt(1.0 - m_e2 * sinPhi * sinPhi);
    m_scale = 2.0 * m_R * m_n * m_k0 * cosChi / (denominator * radius * cosPhi);
    m_convergence = krav::kRadToDeg *
                    std::atan2((m_sinChi0 + sinChi) * sinL, (1.0 + m_sinChi0 * sinChi) * cosL + m_cosChi0 * cosChi);
    StoreGridFactors();
    geodetic.x = phi;
    geodetic.y = lambda;
}

bool CTDoubleStereo::ConvertsWithoutLibraryState() const {
    return GetRuntimeClass() == KRAV_RUNTIME_CLASS(CTDoubleStereo) && m_variant == KRAV_DS_PLAIN && m_ntv2 == nullptr &&
           DatumIsSelfContained();
}

void CTDoubleStereo::TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) {
    CKRAVGeoPos geodetic;
    CKRAVLatLongProj::TransFromWGS84(wgs84, geodetic);
    Forward(geodetic, grid);
    grid.z = geodetic.z;
    if (IsRomanian(m_variant)) {
        Apply(m_variant == KRAV_DS_STEREO1930 ? kStereo1930Forward : kStereo1970Forward, grid.x, grid.y);
        std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
        RouGridFile& shifts = krav::RouTransformationGrid();
        if (shifts.InterpolateShift(grid.x, grid.y)) {
            grid.x += shifts.GetShiftX();
            grid.y += shifts.GetShiftY();
        }
    } else if (IsDutch(m_variant)) {
        RdFromWGS84(wgs84, grid);
    }
    SetResult(KRAV_GRID_EASTING, grid.x);
    SetResult(KRAV_GRID_NORTHING, grid.y);
}

void CTDoubleStereo::TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    CKRAVGeoPos working = grid;
    if (IsRomanian(m_variant)) {
        {
            std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
            RouGridFile& shifts = krav::RouTransformationGrid();
            if (shifts.InterpolateShift(working.x, working.y)) {
                working.x -= shifts.GetShiftX();
                working.y -= shifts.GetShiftY();
            }
        }
        Apply(m_variant == KRAV_DS_STEREO1930 ? kStereo1930Backward : kStereo1970Backward, working.x, working.y);
    }
    CKRAVGeoPos geodetic;
    Inverse(working, geodetic);
    geodetic.z = grid.z;
    CKRAVLatLongProj::TransIntoWGS84(geodetic, wgs84);
    if (IsDutch(m_variant))
        RdIntoWGS84(grid, wgs84);
}

void CTDoubleStereo::RdFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) {
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 1.0);
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    RdResult r{};
    if (!RdChainFrom(RdFor(m_variant), wgs84, r))
        return;
    grid.x = r.x;
    grid.y = r.y;
    grid.z = r.height;
    SetResult(KRAV_LOCAL_X, r.X);
    SetResult(KRAV_LOCAL_Y, r.Y);
    SetResult(KRAV_LOCAL_Z, r.Z);
    // The RD chain speaks degrees; the results keep its own, more precise factor.
    SetResult(KRAV_LOCAL_LATITUDE, r.latitude * 0.017453292519943295);
    SetResult(KRAV_LOCAL_LONGITUDE, r.longitude * 0.017453292519943295);
    SetResult(KRAV_LOCAL_HEIGHT, r.height);
    SetResult(KRAV_PROJECTION_CORRECTION_MISSED, 0.0);
}

void CTDoubleStereo::RdIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    CKRAVGeoPos shifted;
    if (RdChainInto(RdFor(m_variant), grid, shifted))
        wgs84 = shifted;
}
