// The oblique ("double") stereographic projection: the ellipsoid onto the Gauss conformal sphere,
// the sphere stereographically onto the plane (the published oblique stereographic method), with
// two national variants:
//   variant 0   "Oblique_Stereographic"
//   variant 4/5 "Oblique_Stereographic_RD2000" / "_RD2004": the Dutch RD system; from and to WGS 84
//               the positions come from the library's RD transformation objects whenever they
//               succeed (result 22 stays 1.0 when they do not, and the plain projection stands)
//   variant 11  "Oblique_Stereographic_SP1930" and 12 "_SP1970": the Romanian Stereo 1930 / 1970
//               systems, a plane similarity and the shared Romanian 2-D shift grid after the
//               projection (the similarity alone outside the grid)
// Parameters (degrees, metres): latitude_of_origin, central_meridian, scale_factor, false_easting,
// false_northing. A latitude of origin of +-90 degrees gives the polar aspect, as the limit of the
// oblique one.
#pragma once

#include "coordinates/transform/engine/latlong_proj.h"
#include "krav_export.h"

class KRAV_API CTDoubleStereo : public CKRAVLatLongProj {
    KRAV_DECLARE_DYNCREATE(CTDoubleStereo)
public:
    CTDoubleStereo() = default;

    int Initialize(const CS_CoordinateSystem* system) override;
    void TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) override;
    void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) override;
    // The plain variant computes from its own constants alone; the Dutch and Romanian ones read
    // library-wide grids.
    bool ConvertsWithoutLibraryState() const override;

    // Geodetic (radians) to grid (metres); the height is left to the caller.
    virtual void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid);
    virtual void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic);

    double m_phi0 = 0.0, m_lambda0 = 0.0; // radians
    double m_k0 = 1.0;
    double m_falseEasting = 0.0, m_falseNorthing = 0.0;
    double m_n = 1.0;       // sqrt(1 + e2 cos^4 phi0 / (1 - e2))
    double m_chi0 = 0.0;    // latitude of the origin on the Gauss sphere
    double m_Lambda0 = 0.0; // n lambda0
    double m_sinChi0 = 0.0, m_cosChi0 = 1.0;
    double m_c = 1.0; // tan(pi/4 + chi0/2) / w(phi0)^n
    double m_R = 0.0; // radius of the Gauss sphere, metres

private:
    // w(phi)^n, w being tan(pi/4 + phi/2) ((1 - e sin phi)/(1 + e sin phi))^(e/2).
    double SphereTerm(double phi) const;
    double m_logC = 0.0; // ln c
    void RdFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid);
    void RdIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84);
};

// Variant codes the runtime stores before Initialize.
enum KRAVDoubleStereoVariant {
    KRAV_DS_PLAIN = 0,
    KRAV_DS_RD2000 = 4,
    KRAV_DS_RD2004 = 5,
    KRAV_DS_STEREO1930 = 11,
    KRAV_DS_STEREO1970 = 12,
};
