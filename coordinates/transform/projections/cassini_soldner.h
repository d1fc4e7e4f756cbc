// The ellipsoidal Cassini-Soldner projection, "Cassini_Soldner", by the series of Snyder (USGS
// Professional Paper 1395, equations 13-5 to 13-9). The forward series hold to a hundredth of a
// millimetre within a few degrees of the central meridian, which is what the national grids using
// it cover; the inverse starts from its series and is refined on the forward until it reproduces
// the grid position to a micrometre.
//
// Parameters (degrees, metres): latitude_of_origin, central_meridian, false_easting,
// false_northing. The projection has no scale factor (a scale_factor parameter is ignored), and
// computes neither convergence nor point scale (results 18 and 19 stay unset).
#pragma once

#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

class KRAV_API KRAVCassiniSoldner : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(KRAVCassiniSoldner)
public:
    KRAVCassiniSoldner() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    double m_lambda0 = 0.0, m_phi0 = 0.0; // radians
    double m_falseEasting = 0.0, m_falseNorthing = 0.0;
    double m_A0 = 0.0, m_A2 = 0.0, m_A4 = 0.0, m_A6 = 0.0; // meridian arc series
    double m_M0 = 0.0;
    double m_e1 = 0.0;
    double m_J1 = 0.0, m_J2 = 0.0, m_J3 = 0.0, m_J4 = 0.0; // footpoint series

private:
    double Arc(double phi) const;
    // Newton steps on Forward from the series' inverse.
    void Refine(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic);
};
