// The ellipsoidal stereographic projection through the conformal sphere (Snyder, USGS Professional
// Paper 1395, chapter 21), "Stereographic": oblique aspect, with the equatorial aspect (latitude of
// origin 0) and the polar aspect (latitude of origin +-90, the published variant A) on their own
// formulas.
//
// Parameters (degrees, metres): latitude_of_origin, central_meridian, scale_factor, false_easting,
// false_northing. The polar aspect may give standard_parallel_1, the latitude of true scale, in
// place of scale_factor (the published variant B). Limits: the oblique and equatorial inverse uses the one-argument arc
// tangent for the longitude, so results lie within 90 degrees of the central meridian; the projection is meant for a
// hemisphere around its origin. The south polar aspect is computed as the north one on the negated quantities.
#pragma once

#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

#include <memory>

// The prepared constants and the two computations of the stereographic projection, shared with the
// ground systems, which use the same projection at their site.
struct KRAV_API KRAVStereographicCore {
    double phi0 = 0.0;    // latitude of origin, radians
    double lambda0 = 0.0; // central meridian (longitude of origin), radians
    double k0 = 1.0;
    double falseEasting = 0.0;
    double falseNorthing = 0.0;
    double sinPhi0 = 0.0, cosPhi0 = 1.0;
    double m1 = 1.0;   // cos phi0 / W(phi0)
    double chi1 = 0.0; // conformal latitude of phi0
    double sinChi1 = 0.0, cosChi1 = 1.0;
    int equatorial = 0;
    int polar = 0;
    double polarTerm = 1.0; // sqrt((1 + e)^(1 + e) (1 - e)^(1 - e))
    krav::ConformalSeries series;
    // Set for the south polar aspect only: its north one on the negated origin, which its points
    // go through.
    std::shared_ptr<const KRAVStereographicCore> southMirror;

    // Derived members from phi0 on the projection's ellipsoid; again after the origin, the scale or
    // the false origin change, for the south polar aspect's mirror.
    void Prepare(const CKRAVLatLongProj& ellipsoid);
    // Geodetic (radians) to grid (metres); convergence in degrees and the point scale factor.
    void Forward(const CKRAVLatLongProj& ellipsoid, double phi, double lambda, double& x, double& y,
                 double& convergence, double& scale) const;
    // Grid to geodetic; convergence and scale are those of Forward at the result.
    void Inverse(const CKRAVLatLongProj& ellipsoid, double x, double y, double& phi, double& lambda,
                 double& convergence, double& scale) const;

private:
    // An angle with its sine and cosine; the negated one has them exactly.
    struct Angle {
        double value, sin, cos;
        Angle Negated() const { return {-value, -sin, cos}; }
    };
    void ForwardNorth(const CKRAVLatLongProj& ellipsoid, const Angle& latitude, const Angle& longitude, double& x,
                      double& y, double& convergence, double& scale) const;
};

class KRAV_API CTStereographic : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(CTStereographic)
public:
    CTStereographic() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    // Local geodetic (radians) to grid (metres); the height passes through. Stores convergence and scale.
    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    KRAVStereographicCore m_stereo;
};
