// The ellipsoidal transverse Mercator projection and its variants:
//   variant 0  "Transverse_Mercator"
//   variant 3  "Transverse_Mercator_OSTN02" (the code is kept and never consulted)
//   variant 7  "Transverse_Mercator_34": followed by the Danish System 34/45 polynomial
//              transformation (its tables lie below the data folder; Initialize fails without them)
//   variant 10 "Transverse_Mercator_GGRS87": with the Greek GGRS87 correction grids, applied at the
//              coordinates of a library-wide reference projection (central meridian 24, GRS 1980)
//
// Method: the Krüger series to the sixth order in n (krav::KruegerSeries): about 5 nm within
// 3,900 km of the central meridian, so national grids wider than a UTM zone stay exact; the
// convergence and scale come from the same series. The poles follow their own rules (x = 0, y
// from the meridian arc, convergence 0, scale k0). Angles are converted with 0.0174532925199433 and
// 57.2957795130823 exactly as the system always has.
//
// Parameters (all required, names without regard to case): latitude_of_origin and
// central_meridian in degrees, scale_factor, false_easting and false_northing in metres (variant 7
// also denmark_area and negative_easting).
#pragma once

#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/projections/krueger_series.h"
#include "krav_export.h"

class KRAV_API CTTransverseMercator : public CKRAVLatLongProj {
    KRAV_DECLARE_DYNCREATE(CTTransverseMercator)
public:
    CTTransverseMercator() = default;

    // 1 when the system is projected, its datum set up and every parameter present.
    int Initialize(const CS_CoordinateSystem* system) override;
    // Plain and OSTN02 variants over a self-contained datum touch nothing library-wide.
    bool ConvertsWithoutLibraryState() const override;
    // Grid (easting, northing, height) to WGS 84 geocentric.
    void TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) override;
    // WGS 84 geocentric to grid; records results 12 and 13 (and 22 for variant 10).
    void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) override;

    // Local geodetic (radians, metres) to grid; the height passes through. Stores convergence and scale.
    virtual void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid);
    // Grid to local geodetic; stores convergence and scale at the result.
    virtual void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic);

    double m_latitudeOfOrigin = 0.0; // radians
    double m_centralMeridian = 0.0;  // radians
    double m_sinCentralMeridian = 0.0, m_cosCentralMeridian = 1.0;
    double m_scaleFactor = 0.0;
    double m_falseEasting = 0.0;
    double m_falseNorthing = 0.0;
    double m_M0 = 0.0; // meridian arc from the equator to the latitude of origin, metres
    krav::KruegerSeries m_series;
    int m_areaCode = 0;        // variant 7
    int m_negativeEasting = 0; // variant 7

private:
    bool Ggrs87Corrections(const CKRAVGeoPos& wgs84, CKRAVGeoPos& reference, double& dE, double& dN);
    void ApplyGgrs87From(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid);
    void ApplyGgrs87Into(CKRAVGeoPos& wgs84);
};

// Variant codes the runtime stores before Initialize.
enum KRAVTransverseMercatorVariant {
    KRAV_TM_PLAIN = 0,
    KRAV_TM_OSTN02 = 3,
    KRAV_TM_SYSTEM34 = 7,
    KRAV_TM_GGRS87 = 10,
};
