// The ellipsoidal Lambert conformal conic projection in the isometric-latitude form
// r = r0 exp(-n (L - L0)), L the isometric latitude:
//   CKRAVLambert1P         "Lambert_Conformal_Conic_1SP"   latitude_of_origin, central_meridian,
//                          scale_factor, false_easting, false_northing
//   CKRAVLambert2P         "Lambert_Conformal_Conic_2SP"   latitude_of_origin (of the false origin),
//                          central_meridian, standard_parallel_1, standard_parallel_2,
//                          false_easting, false_northing
//   CKRAVLambert2PBelgium  "Lambert_Conformal_Conic_2SP_Belgium": as 2SP with the grid turned by
//                          the fixed angle a = 29.2985" (the published Belgian 1972 variant)
// Angles in degrees, lengths in metres. The projection runs inside the two WGS 84 conversions (the
// classes add no Forward and Inverse slots); the shared core exposes both computations.
#pragma once

#include "coordinates/transform/engine/latlong_proj.h"
#include "krav_export.h"

// Prepared constants and the computations of the three classes.
struct KRAV_API KRAVLambertCore {
    double falseEasting = 0.0;
    double falseNorthing = 0.0; // for 2SP after the false-origin adjustment
    double n = 0.0;             // cone constant
    double lambda0 = 0.0;       // radians
    double r0 = 0.0;            // radius of the parallel whose sine is n, metres
    double rotation = 0.0;      // Belgian grid angle a, radians; 0 otherwise
    bool belgian = false;

    // Two standard parallels: n, the series, r0 and the false-origin adjustment; fills the series
    // of the projection (CKRAVLatLongProj::InitLatitudeSeries).
    void PrepareTwoParallels(CKRAVLatLongProj& ellipsoid, double originLatitude, double parallel1, double parallel2,
                             double falseNorthingAtOrigin);
    // Geodetic (radians) to grid (metres) and back; store convergence and scale on the projection.
    void Forward(CKRAVLatLongProj& projection, const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) const;
    void Inverse(CKRAVLatLongProj& projection, const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) const;
    // The two WGS 84 conversions around them (results 12 and 13 on the way from WGS 84).
    void FromWGS84(CKRAVLatLongProj& projection, const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) const;
    void IntoWGS84(CKRAVLatLongProj& projection, const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) const;
};

// What the three classes share: the core and the two WGS 84 conversions through it. Each class
// keeps its own dynamic-creation record, linked to CKRAVLatLongProj's.
class KRAV_API KRAVLambertProjection : public CKRAVLatLongProj {
public:
    void TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) override {
        m_lambert.IntoWGS84(*this, grid, wgs84);
    }
    void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) override {
        m_lambert.FromWGS84(*this, wgs84, grid);
    }
    // The three kinds below compute from their own constants alone.
    bool ConvertsWithoutLibraryState() const override;

    KRAVLambertCore m_lambert;
};

class KRAV_API CKRAVLambert1P : public KRAVLambertProjection {
    KRAV_DECLARE_DYNCREATE(CKRAVLambert1P)
public:
    CKRAVLambert1P() = default;
    int Initialize(const CS_CoordinateSystem* system) override;
};

class KRAV_API CKRAVLambert2P : public KRAVLambertProjection {
    KRAV_DECLARE_DYNCREATE(CKRAVLambert2P)
public:
    CKRAVLambert2P() = default;
    int Initialize(const CS_CoordinateSystem* system) override;
};

class KRAV_API CKRAVLambert2PBelgium : public KRAVLambertProjection {
    KRAV_DECLARE_DYNCREATE(CKRAVLambert2PBelgium)
public:
    CKRAVLambert2PBelgium() = default;
    int Initialize(const CS_CoordinateSystem* system) override;
};
