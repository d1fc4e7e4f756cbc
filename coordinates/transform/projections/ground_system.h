// Ground systems: a local plane system at ground level around a site. A stereographic projection
// at the site's origin with scale factor 1; grid coordinates are scaled from the ellipsoid to the
// ground by the mean of the origin's and the point's height and scale factors, and turned so that
// the y axis points along a chosen direction:
//   CTGround         "Ground_System"          y towards a target point (the grid azimuth to it)
//   CTGroundAzimuth  "Ground_System_Azimuth"  y along a given azimuth
// Parameters (degrees, metres): latitude_of_origin, longitude_of_origin, height_of_origin,
// ground_easting, ground_northing, then latitude_of_target, longitude_of_target, height_of_target
// (CTGround) or azimuth_of_target (CTGroundAzimuth). A target within 1 cm of the origin is refused.
#pragma once

#include "coordinates/transform/projections/stereographic.h"
#include "krav_export.h"

// The state and computations the two classes share: the stereographic core, the ground frame and
// the two WGS 84 conversions. Their common base keeps one and forwards its slots to it.
struct KRAV_API KRAVGroundCore {
    KRAVStereographicCore stereo;
    double heightOfOrigin = 0.0;
    double azimuth = 0.0;                       // radians, clockwise from grid north
    double originFactor = 1.0;                  // height scale factor of the origin, H0
    double rotation[4] = {1.0, -0.0, 0.0, 1.0}; // cos a, -sin a, sin a, cos a

    // Writes the five table rows every ground system reads first (origin, its height, ground false values).
    void OriginRequests(KRAVParameterRequest* rows);
    // k0 = 1, the stereographic constants and H0; the azimuth is set afterwards with SetAzimuth.
    void Prepare(const CKRAVLatLongProj& ellipsoid);
    void SetAzimuth(double radians);
    // Combined scale factor S = (H0 k0 + k H) / 2.
    double CombinedScale(double scale, double heightFactor) const;
    void GridToGround(double scale, double heightFactor, const CKRAVGeoPos& grid, CKRAVGeoPos& ground) const;
    void GroundToGrid(double scale, double heightFactor, const CKRAVGeoPos& ground, CKRAVGeoPos& grid) const;

    // Geodetic to stereographic grid and back, storing convergence and scale on the projection.
    void Forward(CKRAVLatLongProj& projection, const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) const;
    void Inverse(CKRAVLatLongProj& projection, const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) const;
    // WGS 84 geocentric to ground coordinates (results 12 and 13), and back in five fixed passes.
    void FromWGS84(CKRAVLatLongProj& projection, const CKRAVGeoPos& wgs84, CKRAVGeoPos& ground) const;
    void IntoWGS84(CKRAVLatLongProj& projection, const CKRAVGeoPos& ground, CKRAVGeoPos& wgs84) const;
};

// The slots both classes forward to their core: the two WGS 84 conversions, Forward and Inverse
// (slots 10, 11) and GridToGround and GroundToGrid (slots 12, 13; k is the point scale factor, H the
// point's height scale factor), and the core itself. Each class keeps its own dynamic-creation
// record, linked to CKRAVLatLongProj's.
class KRAV_API KRAVGroundProjection : public CKRAVLatLongProj {
public:
    void TransIntoWGS84(const CKRAVGeoPos& ground, CKRAVGeoPos& wgs84) override {
        m_ground.IntoWGS84(*this, ground, wgs84);
    }
    void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& ground) override {
        m_ground.FromWGS84(*this, wgs84, ground);
    }
    virtual void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) { m_ground.Forward(*this, geodetic, grid); }
    virtual void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) { m_ground.Inverse(*this, grid, geodetic); }
    virtual void GridToGround(double k, double H, const CKRAVGeoPos& grid, CKRAVGeoPos& ground) {
        m_ground.GridToGround(k, H, grid, ground);
    }
    virtual void GroundToGrid(double k, double H, const CKRAVGeoPos& ground, CKRAVGeoPos& grid) {
        m_ground.GroundToGrid(k, H, ground, grid);
    }

    KRAVGroundCore m_ground;
};

class KRAV_API CTGround : public KRAVGroundProjection {
    KRAV_DECLARE_DYNCREATE(CTGround)
public:
    CTGround() = default;
    int Initialize(const CS_CoordinateSystem* system) override;
    double m_targetLatitude = 0.0;  // radians
    double m_targetLongitude = 0.0; // radians
    double m_targetHeight = 0.0;    // metres
};

class KRAV_API CTGroundAzimuth : public KRAVGroundProjection {
    KRAV_DECLARE_DYNCREATE(CTGroundAzimuth)
public:
    CTGroundAzimuth() = default;
    int Initialize(const CS_CoordinateSystem* system) override;
};
