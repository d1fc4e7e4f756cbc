// "Krovak": the Krovak oblique conformal conic projection of the published method (Gauss
// conformal sphere, oblique pole, Lambert cone on the pseudo standard parallel). The first grid
// coordinate is the southing-like r cos(theta) + false_easting, the second the westing-like
// r sin(theta) + false_northing, both positive in the Czech and Slovak territory.
// Parameters (degrees, metres): latitude_of_center, longitude_of_center, scale_factor,
// false_easting, false_northing, azimuth (co-latitude of the cone axis),
// pseudo_standard_parallel_1; optionally x_scale, y_scale and xy_plane_rotation (degrees), which
// turn (southing, westing) into (x_scale (s cos w + w sin w), y_scale (w cos w - s sin w)) before
// the false origin is added, w being the rotation: -1, 1 and 90 give the east-north form (easting
// = -westing, northing = -southing). Without them the system's axes give the orientation, as
// PROJ and GDAL write it: South and West keep the method's own, East and North give the
// east-north form, and the two swapped pairs swap the coordinates. Convergence and point scale are
// not computed: 0 and 1 are stored.
#pragma once

#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

class KRAV_API CKRAVObliqueConicConformal : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(CKRAVObliqueConicConformal)
public:
    CKRAVObliqueConicConformal() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;
    // Sets the axis turn from the system's two axes; other pairs keep the southing and westing.
    void OrientByAxes(const CS_CoordinateSystem* system);

    double m_lambda0 = 0.0, m_phiC = 0.0, m_k0 = 1.0, m_alphaC = 0.0, m_phiP = 0.0; // radians
    double m_falseEasting = 0.0, m_falseNorthing = 0.0;
    double m_sinPhiC = 0.0, m_cosPhiC = 1.0, m_sin2PhiC = 0.0, m_cos2PhiC = 1.0, m_cos4PhiC = 1.0;
    double m_A = 0.0, m_B = 1.0, m_gamma0 = 0.0, m_t0 = 1.0, m_n = 0.0, m_r0 = 0.0;
    double m_xScale = 1.0, m_yScale = 1.0, m_cosRotation = 1.0, m_sinRotation = 0.0; // axis turn
    double m_cosAlphaC = 1.0, m_sinAlphaC = 0.0, m_tanPseudoParallel = 1.0, m_r0Pseudo = 0.0, m_t0Root = 1.0;
};
