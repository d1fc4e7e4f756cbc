#include "coordinates/transform/projections/cassini_soldner.h"

#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/projections/projection_support.h"

#include <cmath>

KRAV_IMPLEMENT_DYNCREATE(KRAVCassiniSoldner, CKRAVLatLongProj)

namespace {
// Newton passes of the inverse; two or three reach a micrometre within the grids' reach, the cap
// only stops a point far outside them from spinning.
constexpr int kRefinePasses = 8;
} // namespace

int KRAVCassiniSoldner::Initialize(const CS_CoordinateSystem* system) {
    const KRAVParameterRequest requests[] = {
        {L"latitude_of_origin", &m_phi0, krav::kDegToRad},
        {L"central_meridian", &m_lambda0, krav::kDegToRad},
        {L"false_easting", &m_falseEasting, 1.0},
        {L"false_northing", &m_falseNorthing, 1.0},
    };
    if (!krav::StartProjection(*this, system, requests))
        return 0;
    const double e2 = m_e2, e4 = e2 * e2, e6 = e4 * e2;
    m_A0 = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
    m_A2 = 3.0 / 8.0 * (e2 + e4 / 4.0 + 15.0 * e6 / 128.0);
    m_A4 = 15.0 / 256.0 * (e4 + 3.0 * e6 / 4.0);
    m_A6 = 35.0 * e6 / 3072.0;
    m_M0 = Arc(m_phi0);
    const double root = std::sqrt(1.0 - e2);
    m_e1 = (1.0 - root) / (1.0 + root);
    const double e1 = m_e1, e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_2 * e1_2;
    m_J1 = 3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0;
    m_J2 = 21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0;
    m_J3 = 151.0 * e1_3 / 96.0;
    m_J4 = 1097.0 * e1_4 / 512.0;
    return 1;
}

double KRAVCassiniSoldner::Arc(double phi) const {
    return m_a * (m_A0 * phi - m_A2 * std::sin(2.0 * phi) + m_A4 * std::sin(4.0 * phi) - m_A6 * std::sin(6.0 * phi));
}

void KRAVCassiniSoldner::Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) {
    const double phi = geodetic.x;
    const double S = std::sin(phi), C = std::cos(phi);
    const double N = m_a / std::sqrt(1.0 - m_e2 * S * S);
    const double T = S * S / (C * C);
    const double A = NormalizeLongitudeDifference(geodetic.y, m_lambda0) * C;
    const double Cp = m_ep2 * C * C;
    const double A2 = A * A, A3 = A2 * A, A4 = A2 * A2, A5 = A4 * A;
    grid.x = m_falseEasting + N * (A - T * A3 / 6.0 - (8.0 - T + 8.0 * Cp) * T * A5 / 120.0);
    grid.y = m_falseNorthing + Arc(phi) - m_M0 + N * std::tan(phi) * (A2 / 2.0 + (5.0 - T + 6.0 * Cp) * A4 / 24.0);
    grid.z = geodetic.z;
}

void KRAVCassiniSoldner::Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    const double M1 = m_M0 + (grid.y - m_falseNorthing);
    const double mu1 = M1 / (m_a * m_A0);
    const double phi1 = mu1 + m_J1 * std::sin(2.0 * mu1) + m_J2 * std::sin(4.0 * mu1) + m_J3 * std::sin(6.0 * mu1) +
                        m_J4 * std::sin(8.0 * mu1);
    const double S1 = std::sin(phi1), C1 = std::cos(phi1);
    const double w2 = 1.0 - m_e2 * S1 * S1;
    const double N1 = m_a / std::sqrt(w2);
    const double R1 = N1 * (1.0 - m_e2) / w2;
    const double T1 = S1 * S1 / (C1 * C1);
    const double D = (grid.x - m_falseEasting) / N1;
    const double D2 = D * D, D3 = D2 * D, D4 = D2 * D2, D5 = D4 * D;
    geodetic.x = phi1 - (N1 * std::tan(phi1) / R1) * (D2 / 2.0 - (1.0 + 3.0 * T1) * D4 / 24.0);
    geodetic.y = m_lambda0 + (D - T1 * D3 / 3.0 + (1.0 + 3.0 * T1) * T1 * D5 / 15.0) / C1;
    geodetic.z = grid.z;
    Refine(grid, geodetic);
}

void KRAVCassiniSoldner::Refine(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) {
    // The inverse series leave centimetres a few degrees from the central meridian, where the
    // forward series still hold to a hundredth of a millimetre: Newton steps on the forward, with
    // its leading-order derivatives (x = N A, y = M(phi) - M0 + N tan(phi) A^2 / 2, A = dlambda
    // cos(phi)), bring the point back onto the grid position.
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        CKRAVGeoPos there;
        Forward(geodetic, there);
        const double dE = grid.x - there.x, dN = grid.y - there.y;
        if (std::fabs(dE) < 1e-6 && std::fabs(dN) < 1e-6)
            return;
        const double S = std::sin(geodetic.x), C = std::cos(geodetic.x);
        const double w2 = 1.0 - m_e2 * S * S;
        const double N = m_a / std::sqrt(w2);
        const double M = N * (1.0 - m_e2) / w2;
        const double NA = N * NormalizeLongitudeDifference(geodetic.y, m_lambda0) * C;
        // [dE dN] = J [dphi dlambda] with J = [[-NA tan(phi), N cos(phi)], [M, NA sin(phi)]].
        const double j11 = -NA * S / C, j12 = N * C, j21 = M, j22 = NA * S;
        const double determinant = j11 * j22 - j12 * j21;
        geodetic.x += (j22 * dE - j12 * dN) / determinant;
        geodetic.y += (j11 * dN - j21 * dE) / determinant;
    }
}
