// The ellipsoidal Hotine oblique Mercator projection defined by a centre, the azimuth of the
// initial line there and a rectified grid angle (the published method, variants A and B):
//   CTHotineObliqueMercator  "Hotine_Oblique_Mercator"  u measured from the natural origin (A)
//   KRAVObliqueMercator      "Oblique_Mercator"         u measured from the centre (B)
// Parameters (degrees, metres): latitude_of_center, longitude_of_center, scale_factor,
// false_easting, false_northing, azimuth, rectified_grid_angle.
//
// u and the inverse longitude take their quadrant from both signs (the two-argument arc tangent),
// so that an azimuth of or near 90 degrees, which puts the one-argument form's jump on the centre's
// meridian (the Swiss oblique cylinder), computes as the limit of the others. A centre on the
// equator whose D^2 falls below 1 leaves the convergence undefined (NaN).
#pragma once

#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

struct KRAV_API KRAVHotineCore {
    bool centreOrigin = false;                                              // variant B
    double lambdaC = 0.0, phiC = 0.0, kC = 1.0, alphaC = 0.0, gammaC = 0.0; // radians
    double falseEasting = 0.0, falseNorthing = 0.0;
    int sign = 1;
    double sinPhiC = 0.0, cosPhiC = 1.0, sin2PhiC = 0.0, cos2PhiC = 1.0, cos4PhiC = 1.0;
    double W = 1.0, B = 1.0, A = 0.0, D = 1.0, D2 = 1.0;
    double psiC = 0.0, C = 0.0, t0 = 1.0, F = 1.0, H = 1.0, G = 0.0;
    double expC = 1.0; // exp(C)
    double gamma0 = 0.0, cosGamma0 = 1.0, sinGamma0 = 0.0;
    double lambda0 = 0.0; // longitude of the natural origin
    double uC = 0.0;      // distance of the centre from the natural origin along the initial line
    double cosGammaC = 1.0, sinGammaC = 0.0;
    double series[4] = {0.0, 0.0, 0.0, 0.0}; // the conformal-latitude series, nested (Initialize)

    // Reads the seven parameters and prepares the constants; 0 on failure.
    int Initialize(CKRAVLatLongProj& projection, const CS_CoordinateSystem* system);
    void Forward(CKRAVLatLongProj& projection, const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) const;
    void Inverse(CKRAVLatLongProj& projection, const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) const;

private:
    // Convergence in degrees from exp(omega), omega = B psi + C, and the sine and cosine of
    // delta = B (lambda0 - lambda).
    double ConvergenceAt(double expOmega, double sinDelta, double cosDelta) const;
};

// What the two variants share: the core and its two computations. Each variant keeps its own dynamic-creation record,
// linked to CKRAVLatLongProj's.
class KRAV_API KRAVHotineProjection : public KRAVGridProjection {
public:
    int Initialize(const CS_CoordinateSystem* system) override;
    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override { m_hotine.Forward(*this, geodetic, grid); }
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override { m_hotine.Inverse(*this, grid, geodetic); }

    KRAVHotineCore m_hotine;
};

class KRAV_API CTHotineObliqueMercator : public KRAVHotineProjection {
    KRAV_DECLARE_DYNCREATE(CTHotineObliqueMercator)
public:
    CTHotineObliqueMercator() = default;
};

class KRAV_API KRAVObliqueMercator : public KRAVHotineProjection {
    KRAV_DECLARE_DYNCREATE(KRAVObliqueMercator)
public:
    KRAVObliqueMercator() { m_hotine.centreOrigin = true; }
};
