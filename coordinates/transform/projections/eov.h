// "Oblique_Mercator_HD72": the Hungarian national grid EOV on the HD72 datum, in two steps with
// built-in constants: a Gauss conformal sphere by power series in the latitude difference from
// 47 deg 10', then an oblique cylindrical Mercator projection of that sphere about 47 deg 06'.
// Only false_easting and false_northing come from the definition (other parameters are ignored).
// The series hold to well under a millimetre over Hungary and are not meant beyond it. No
// convergence or point scale is computed (results 18 and 19 stay unset).
#pragma once

#include "coordinates/transform/projections/projection_support.h"
#include "krav_export.h"

class KRAV_API KRAVObliqueMercatorHD72 : public KRAVGridProjection {
    KRAV_DECLARE_DYNCREATE(KRAVObliqueMercatorHD72)
public:
    KRAVObliqueMercatorHD72() = default;

    int Initialize(const CS_CoordinateSystem* system) override;

    void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) override;
    void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) override;

    double m_falseEasting = 0.0;
    double m_falseNorthing = 0.0;
};
