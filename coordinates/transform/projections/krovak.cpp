/*
 * Projects latitude and longitude onto an oblique cone and back in a chain of closed steps:
 * ellipsoid to conformal sphere (U, V), sphere to coordinates about the tilted cone axis (T, D),
 * then polar coordinates on the unrolled cone (r, theta), which give a southing and a westing. A
 * last turn, two scales and the false origin fit these to the grid's axes. Inverse undoes the
 * steps in reverse order. Both rely on the constants and orientation that Initialize prepares, and
 * both store a convergence of 0 and a scale of 1 for every point.
 */
#include "coordinates/transform/projections/krovak.h"

#include "coordinates/objects/cs_interfaces.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(CKRAVObliqueConicConformal, CKRAVLatLongProj)

namespace {
double EccentricityPower(double e, double sinPhi, double power) {
    return std::pow((1.0 + e * sinPhi) / (1.0 - e * sinPhi), power);
}
} // namespace

int CKRAVObliqueConicConformal::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_center", &m_phiC, krav::kDegToRad},
        {L"longitude_of_center", &m_lambda0, krav::kDegToRad},
        {L"scale_factor", &m_k0, 1.0},
        {L"false_easting", &m_falseEasting, 1.0},
        {L"false_northing", &m_falseNorthing, 1.0},
        {L"azimuth", &m_alphaC, krav::kDegToRad},
        {L"pseudo_standard_parallel_1", &m_phiP, krav::kDegToRad},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    // Projection files turn the axes by a plane rotation and two scales (-1, 1 and 90 degrees give
    // the east-north form); without them the system's own axes tell the grid's orientation.
    double xScale = 1.0, yScale = 1.0, rotation = 0.0;
    const KRAVParameterRequest axes[] = {
        {L"x_scale", &xScale, 1.0},
        {L"y_scale", &yScale, 1.0},
        {L"xy_plane_rotation", &rotation, krav::kDegToRad},
    };
    // One of the three parameters is enough to switch off the orientation by axes; those not given
    // keep their defaults of 1, 1 and 0.
    bool turnedByParameters = false;
    for (const KRAVParameterRequest& axis : axes)
        if (krav::HasParameter(system, axis.name)) {
            if (!ReadParameters(system, &axis, 1))
                return 0;
            turnedByParameters = true;
        }
    // Inverse divides by both scales.
    if (xScale == 0.0 || yScale == 0.0)
        return 0;
    m_xScale = xScale;
    m_yScale = yScale;
    m_cosRotation = std::cos(rotation);
    m_sinRotation = std::sin(rotation);
    // Runs after the four fields are set, because it overwrites them only when it finds a matching
    // axis pair.
    if (!turnedByParameters)
        OrientByAxes(system);
    m_sinPhiC = std::sin(m_phiC);
    m_cosPhiC = std::cos(m_phiC);
    m_sin2PhiC = m_sinPhiC * m_sinPhiC;
    m_cos2PhiC = m_cosPhiC * m_cosPhiC;
    m_cos4PhiC = m_cos2PhiC * m_cos2PhiC;
    // Radius of the conformal sphere, the geometric mean of the ellipsoid's two principal radii of
    // curvature at the centre latitude. With e = 0 it is m_a itself, m_B is 1 and m_gamma0 equals
    // m_phiC.
    m_A = m_a * std::sqrt(1.0 - m_e2) / (1.0 - m_e2 * m_sin2PhiC);
    m_B = std::sqrt(1.0 + m_e2 * m_cos4PhiC / (1.0 - m_e2));
    m_gamma0 = std::asin(m_sinPhiC / m_B);
    // Chosen so that the centre latitude maps to m_gamma0: at phi = m_phiC the power and
    // eccentricity terms in Forward cancel those here, leaving tan(pi/4 + gamma0/2) and so U =
    // gamma0.
    m_t0 = std::tan(krav::kQuarterPi + m_gamma0 / 2.0) * EccentricityPower(m_e, m_sinPhiC, m_e * m_B / 2.0) /
           std::pow(std::tan(krav::kQuarterPi + m_phiC / 2.0), m_B);
    m_n = std::sin(m_phiP);
    m_r0 = m_k0 * m_A / std::tan(m_phiP);
    // The per-point formulas' constant factors, computed as they would be there.
    m_cosAlphaC = std::cos(m_alphaC);
    m_sinAlphaC = std::sin(m_alphaC);
    m_tanPseudoParallel = std::tan(m_phiP / 2.0 + krav::kQuarterPi);
    // Folds the pseudo standard parallel's tangent into the radius, so that Forward gives r = m_r0
    // exactly where T equals m_phiP.
    m_r0Pseudo = m_r0 * std::pow(std::tan(krav::kQuarterPi + m_phiP / 2.0), m_n);
    m_t0Root = std::pow(m_t0, -1.0 / m_B);
    return 1;
}

void CKRAVObliqueConicConformal::OrientByAxes(const CS_CoordinateSystem* system) {
    if (system == nullptr || system->GetSystemType() != TULM_ST_PROJECTED || system->GetAxis(0) == nullptr ||
        system->GetAxis(1) == nullptr)
        return;
    // Each axis pair as the scales and quarter turn that give it from the southing and westing.
    const struct {
        // The cosines and sines are literal 0 and 1, so a quarter turn leaves no rounding residue
        // of one axis in the other.
        int first, second;
        double xScale, yScale, cosRotation, sinRotation;
    } orientations[] = {
        {CS_AO_South, CS_AO_West, 1.0, 1.0, 1.0, 0.0},
        {CS_AO_East, CS_AO_North, -1.0, 1.0, 0.0, 1.0},
        {CS_AO_West, CS_AO_South, 1.0, -1.0, 0.0, 1.0},
        {CS_AO_North, CS_AO_East, -1.0, -1.0, 1.0, 0.0},
    };
    const int first = system->GetAxis(0)->Orientation, second = system->GetAxis(1)->Orientation;
    // A pair outside the table, such as east and south, leaves the fields as Initialize set them:
    // southing first, westing second.
    for (const auto& o : orientations)
        if (o.first == first && o.second == second) {
            m_xScale = o.xScale;
            m_yScale = o.yScale;
            m_cosRotation = o.cosRotation;
            m_sinRotation = o.sinRotation;
        }
}

void CKRAVObliqueConicConformal::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phi = geodetic.x;
    double lambda = geodetic.y;
    // Takes the short way round the 180 degree meridian. With the centre at 25 degrees, a
    // longitude of -170 differs by -195 and becomes 190, a difference of 165. One turn at most is
    // applied.
    if (lambda - m_lambda0 > krav::Pi())
        lambda -= 2.0 * krav::Pi();
    if (lambda - m_lambda0 < -krav::Pi())
        lambda += 2.0 * krav::Pi();
    const double U = 2.0 * (std::atan(m_t0 * std::pow(std::tan(phi / 2.0 + krav::kQuarterPi), m_B) /
                                      EccentricityPower(m_e, std::sin(phi), m_e * m_B / 2.0)) -
                            krav::kQuarterPi);
    // Positive west of the centre meridian, which makes the westing below positive there too.
    const double V = m_B * (m_lambda0 - lambda);
    const double T = std::asin(m_cosAlphaC * std::sin(U) + m_sinAlphaC * std::cos(U) * std::cos(V));
    const double D = std::asin(std::cos(U) * std::sin(V) / std::cos(T));
    const double theta = m_n * D;
    const double r = m_r0Pseudo / std::pow(std::tan(T / 2.0 + krav::kQuarterPi), m_n);
    const double southing = r * std::cos(theta), westing = r * std::sin(theta);
    // For east and north axes (scales -1 and 1, cosine 0, sine 1) a southing of 1050000 and a
    // westing of 650000 give x = -650000 and y = -1050000 before the false values.
    grid.x = m_xScale * (southing * m_cosRotation + westing * m_sinRotation) + m_falseEasting;
    grid.y = m_yScale * (westing * m_cosRotation - southing * m_sinRotation) + m_falseNorthing;
    grid.z = geodetic.z;
    m_convergence = 0.0;
    m_scale = 1.0;
    StoreGridFactors();
}

void CKRAVObliqueConicConformal::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    // Undoes Forward's last step backwards: false origin, scales, then the transposed rotation,
    // which returns the southing in X and the westing in Y.
    const double turnedX = (grid.x - m_falseEasting) / m_xScale;
    const double turnedY = (grid.y - m_falseNorthing) / m_yScale;
    const double X = turnedX * m_cosRotation - turnedY * m_sinRotation;
    const double Y = turnedX * m_sinRotation + turnedY * m_cosRotation;
    const double r = std::sqrt(X * X + Y * Y);
    // The one-argument form is enough for Forward's output: D comes from an arc sine and m_n is a
    // sine, so theta stays within 90 degrees of the southing axis.
    const double theta = std::atan(Y / X);
    const double D = theta / m_n;
    const double T = 2.0 * (std::atan(std::pow(m_r0 / r, 1.0 / m_n) * m_tanPseudoParallel) - krav::kQuarterPi);
    const double U = std::asin(m_cosAlphaC * std::sin(T) - m_sinAlphaC * std::cos(T) * std::cos(D));
    const double V = std::asin(std::cos(T) * std::sin(D) / std::cos(U));
    const double lambda = m_lambda0 - V / m_B;
    // Forward multiplies by m_t0 after raising to m_B, so the root of m_t0 is divided out here, as
    // m_t0Root, together with the root of the tangent.
    const double sphereTerm = m_t0Root * std::pow(std::tan(U / 2.0 + krav::kQuarterPi), 1.0 / m_B);
    // sphereTerm is tan(pi/4 + chi/2) of the conformal latitude chi; tan chi = (t - 1/t) / 2.
    const double phi = std::atan(krav::TangentFromConformalTangent(0.5 * (sphereTerm - 1.0 / sphereTerm), m_e));
    geodetic.x = phi;
    geodetic.y = lambda;
    geodetic.z = grid.z;
    m_convergence = 0.0;
    m_scale = 1.0;
    StoreGridFactors();
}
