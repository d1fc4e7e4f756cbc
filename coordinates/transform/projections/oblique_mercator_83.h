// "Oblique_Mercator_83": the ellipsoidal Hotine oblique Mercator defined by a centre, the azimuth
// of the initial line and a scale factor, with the grid axes turned by the azimuth itself (no
// separate rectified grid angle) and u measured from the natural origin, as the NAD83 state-plane
// zone Alaska 1 is defined.
// Parameters (degrees, metres): latitude_of_center, longitude_of_center, scale_factor,
// false_easting, false_northing, azimuth. A centre on the equator whose D^2 falls below 1 makes
// every result NaN.
#pragma once

#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

class KRAV_API CTObliqueMercator : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(CTObliqueMercator)
public:
    CTObliqueMercator() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    // Geodetic (radians) to grid (metres) and back; neither writes the height.
    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    double m_phiC = 0.0, m_lambdaC = 0.0, m_k0 = 1.0;
    double m_falseEasting = 0.0, m_falseNorthing = 0.0;
    double m_alphaC = 0.0;
    double m_sinPhiC = 0.0, m_cosPhiC = 1.0;
    double m_B = 1.0, m_W = 1.0, m_A = 0.0, m_psiC = 0.0, m_C = 0.0, m_Ak = 0.0;
    double m_sinAlphaC = 0.0, m_cosAlphaC = 1.0, m_sinGamma0 = 0.0, m_cosGamma0 = 1.0;
    double m_lambda0 = 0.0, m_Ka = 0.0;
    double m_K1 = 0.0, m_K2 = 0.0, m_K3 = 0.0, m_K4 = 0.0;

private:
    // Convergence in degrees from the sine and cosine of theta = B (lambda0 - lambda) and the
    // hyperbolic sine and cosine of omega = B psi + C.
    double Convergence(double sinTheta, double cosTheta, double sinhOmega, double coshOmega) const;
};
