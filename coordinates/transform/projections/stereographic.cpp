#include "coordinates/transform/projections/stereographic.h"

#include "coordinates/transform/engine/krav_math.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CTStereographic, CKRAVLatLongProj)

namespace {

// sqrt((1 + e)^(1 + e) (1 - e)^(1 - e)), the polar aspect's eccentricity term (Snyder 21-33).
double PolarTerm(double e) {
    return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
}

// A polar latitude iteration settles in a handful of passes; the cap only stops a NaN input from
// spinning for ever.
constexpr int kMaxPolarIterations = 100;

} // namespace

void KRAVStereographicCore::Prepare(const CKRAVLatLongProj& ellipsoid) {
    sinPhi0 = std::sin(phi0);
    cosPhi0 = std::cos(phi0);
    m1 = ellipsoid.ValueOverW(sinPhi0, cosPhi0);
    chi1 = ellipsoid.ConformalLatitude(phi0, sinPhi0);
    sinChi1 = std::sin(chi1);
    cosChi1 = std::cos(chi1);
    equatorial = std::fabs(phi0) < 1e-11;
    polar = std::fabs(std::fabs(phi0) - krav::kHalfPi) < 1e-11;
    polarTerm = PolarTerm(ellipsoid.m_e);
    series.Init(ellipsoid.m_e2);
    southMirror.reset();
    if (polar && phi0 < 0.0) {
        auto mirror = std::make_shared<KRAVStereographicCore>(*this);
        mirror->phi0 = -phi0;
        mirror->lambda0 = -lambda0;
        mirror->Prepare(ellipsoid);
        southMirror = std::move(mirror);
    }
}

void KRAVStereographicCore::Forward(const CKRAVLatLongProj& ellipsoid, double phi, double lambda, double& x, double& y,
                                    double& convergence, double& scale) const {
    // The geodetic step has just taken the sine and cosine of this latitude and longitude.
    Angle latitude{phi, 0.0, 0.0}, longitude{lambda, 0.0, 0.0};
    ellipsoid.SinCosLatitude(phi, latitude.sin, latitude.cos);
    ellipsoid.SinCosLongitude(lambda, longitude.sin, longitude.cos);
    if (southMirror) {
        // The south pole is the north one seen in a mirror: negate, compute, negate the grid back.
        southMirror->ForwardNorth(ellipsoid, latitude.Negated(), longitude.Negated(), x, y, convergence, scale);
        x = -(x - falseEasting) + falseEasting;
        y = -(y - falseNorthing) + falseNorthing;
        return;
    }
    ForwardNorth(ellipsoid, latitude, longitude, x, y, convergence, scale);
}

void KRAVStereographicCore::ForwardNorth(const CKRAVLatLongProj& ellipsoid, const Angle& latitude,
                                         const Angle& longitude, double& x, double& y, double& convergence,
                                         double& scale) const {
    const double a = ellipsoid.m_a;
    const double phi = latitude.value;
    const double sinPhi = latitude.sin;
    const double cosPhi = latitude.cos;
    const double m = ellipsoid.ValueOverW(sinPhi, cosPhi);
    const double dl = NormalizeLongitudeDifference(longitude.value, lambda0);
    // On the central meridian 0 the difference is the longitude, whose sine and cosine are known.
    const bool known = dl == longitude.value;
    const double sinDl = known ? longitude.sin : std::sin(dl), cosDl = known ? longitude.cos : std::cos(dl);
    if (polar) {
        const double t = std::tan(krav::kQuarterPi - phi / 2.0) / ellipsoid.EccentricityFactor(sinPhi);
        const double rho = 2.0 * a * k0 * t / polarTerm;
        x = rho * sinDl + falseEasting;
        y = -rho * cosDl + falseNorthing;
        // At the pole itself rho / (a m) is 0 / 0; the scale there is k0 by definition.
        scale = std::fabs(m) < 1e-15 ? k0 : rho / (a * m);
        // With the origin's conformal latitude at the pole the general convergence reduces to the
        // longitude difference itself (0 at the opposite pole, where the grid has no direction),
        // so the polar aspect takes no conformal latitude at all.
        convergence = sinPhi == -1.0 ? 0.0 : krav::kRadToDeg * dl;
        return;
    }
    const double chi = ellipsoid.ConformalLatitude(phi, sinPhi);
    const double sinChi = std::sin(chi), cosChi = std::cos(chi);
    double px, py, A;
    if (equatorial) {
        A = 2.0 * a * k0 / (1.0 + cosChi * cosDl);
        px = A * cosChi * sinDl;
        py = A * sinChi;
    } else {
        A = 2.0 * a * k0 * m1 / (cosChi1 * (1.0 + sinChi1 * sinChi + cosChi1 * cosChi * cosDl));
        px = A * cosChi * sinDl;
        py = A * (cosChi1 * sinChi - sinChi1 * cosChi * cosDl);
    }
    scale = A * cosChi / (a * m);
    convergence =
        krav::kRadToDeg * std::atan2((sinChi1 + sinChi) * sinDl, (1.0 + sinChi1 * sinChi) * cosDl + cosChi1 * cosChi);
    x = px + falseEasting;
    y = py + falseNorthing;
}

void KRAVStereographicCore::Inverse(const CKRAVLatLongProj& ellipsoid, double x, double y, double& phi, double& lambda,
                                    double& convergence, double& scale) const {
    double xp = x - falseEasting;
    double yp = y - falseNorthing;
    const bool south = southMirror != nullptr;
    const KRAVStereographicCore& c = south ? *southMirror : *this;
    if (south) {
        xp = -xp;
        yp = -yp;
    }
    const double a = ellipsoid.m_a;
    const double e = ellipsoid.m_e;
    const double rho = std::sqrt(xp * xp + yp * yp);
    if (c.polar) {
        const double t = rho * polarTerm / (2.0 * a * k0);
        phi = krav::kHalfPi - 2.0 * std::atan(t);
        if (std::fabs(phi) > 1e-11) {
            for (int pass = 0; pass < kMaxPolarIterations; ++pass) {
                const double s = std::sin(phi);
                const double next =
                    krav::kHalfPi - 2.0 * std::atan(t * std::pow((1.0 - e * s) / (1.0 + e * s), e / 2.0));
                const bool settled = std::fabs(next - phi) <= 1e-11;
                phi = next;
                if (settled)
                    break;
            }
        }
        const double yForAngle = std::fabs(yp) < 1e-15 ? 0.0 : -yp;
        lambda = c.lambda0 + ((xp == 0.0 && yForAngle == 0.0) ? 0.0 : std::atan2(xp, yForAngle));
    } else if (rho == 0.0) {
        // The origin inverts to itself exactly, not through the series of chi1.
        phi = c.phi0;
        lambda = c.lambda0;
    } else {
        const double cc = 2.0 * std::atan(rho * c.cosChi1 / (2.0 * a * k0 * c.m1));
        const double sinC = std::sin(cc), cosC = std::cos(cc);
        const double chi = std::asin(cosC * c.sinChi1 + yp * sinC * c.cosChi1 / rho);
        lambda = c.lambda0 + std::atan(xp * sinC / (rho * c.cosChi1 * cosC - yp * c.sinChi1 * sinC));
        phi = c.series.Latitude(chi);
    }
    if (south) {
        phi = -phi;
        lambda = -lambda;
    }
    double gx, gy;
    Forward(ellipsoid, phi, lambda, gx, gy, convergence, scale);
}

int CTStereographic::Initialize(const CS_CoordinateSystem* system) {
    // The polar aspect may give the latitude of true scale instead of the scale at the pole (the
    // published variant B, as projection files write it).
    const bool byParallel =
        !krav::HasParameter(system, L"scale_factor") && krav::HasParameter(system, L"standard_parallel_1");
    double parallel = 0.0;
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_origin", &m_stereo.phi0, krav::kDegToRad},
        {L"central_meridian", &m_stereo.lambda0, krav::kDegToRad},
        byParallel ? KRAVParameterRequest{L"standard_parallel_1", &parallel, krav::kDegToRad}
                   : KRAVParameterRequest{L"scale_factor", &m_stereo.k0, 1.0},
        {L"false_easting", &m_stereo.falseEasting, 1.0},
        {L"false_northing", &m_stereo.falseNorthing, 1.0},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    m_stereo.Prepare(*this);
    if (byParallel) {
        // k0 = m_F sqrt((1 + e)^(1 + e) (1 - e)^(1 - e)) / (2 t_F) at the parallel, taken in the
        // hemisphere of the pole.
        if (!m_stereo.polar || parallel * m_stereo.phi0 <= 0.0)
            return 0;
        const double phiF = std::fabs(parallel);
        const double sinF = std::sin(phiF), cosF = std::cos(phiF);
        const double tF = std::tan(krav::kQuarterPi - phiF / 2.0) / EccentricityFactor(sinF);
        m_stereo.k0 = std::fabs(tF) < 1e-15 ? 1.0 : ValueOverW(sinF, cosF) * m_stereo.polarTerm / (2.0 * tF);
        m_stereo.Prepare(*this); // the south aspect's mirror takes the scale
    }
    return 1;
}

void CTStereographic::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    m_stereo.Forward(*this, geodetic.x, geodetic.y, grid.x, grid.y, m_convergence, m_scale);
    StoreGridFactors();
    grid.z = geodetic.z;
}

void CTStereographic::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    m_stereo.Inverse(*this, grid.x, grid.y, geodetic.x, geodetic.y, m_convergence, m_scale);
    StoreGridFactors();
    geodetic.z = grid.z;
}
