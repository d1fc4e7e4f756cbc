// NAD27 state-plane zones computed from the published zone constants of the classical state-plane
// computation (Clarke 1866, US survey feet, seconds of arc) instead of geometric parameters:
//   CTLambertConic27     "Lambert_Conformal_Conic_27"  L1 ... L11, the constants of a Lambert zone
//   CTObligueMercator27  "Oblique_Mercator_27"         A, B, C, D, F, G, H, I, e, epsilon, lambda0,
//                        the constants of the oblique Mercator zone Alaska 1 (A is read, not used)
// The class name CTObligueMercator27 is spelled as the system has always spelled it. Grid
// coordinates are metres; the formulas' own feet are converted at the ends.
#pragma once

#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

class KRAV_API CTLambertConic27 : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(CTLambertConic27)
public:
    CTLambertConic27() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    // L1 easting constant (ft); L2 central meridian in seconds west, held negated; L3 radius at
    // the base parallel; L4 radius at the origin plus its northing; L5 factor of the meridian
    // distance; L6 cone constant; L7, L8 base parallel in minutes and seconds; L9 to L11 the
    // polynomial in s 1e-8.
    double m_L[11] = {};
};

class KRAV_API CTObligueMercator27 : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(CTObligueMercator27)
public:
    CTObligueMercator27() = default;

    int Initialize(const CS_CoordinateSystem* system) override;
    // Inverse, then Forward of the result for its convergence and scale, then the datum.
    void TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) override;

    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    // Leaves convergence and scale to the Forward that TransIntoWGS84 runs next.
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    double m_A = 0.0, m_B = 0.0, m_C = 0.0, m_D = 0.0, m_F = 0.0, m_G = 0.0, m_H = 0.0, m_I = 0.0;
    double m_eccentricity = 0.0, m_epsilon = 0.0, m_lambda0 = 0.0; // lambda0 in seconds, east positive
};
