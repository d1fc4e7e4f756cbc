// The shape every map projection class of the library shares, in one place: the start of
// Initialize (a projected system, its geographic system's datum, one table of parameters), the
// two WGS 84 conversions around Forward and Inverse (and the base of the classes that use them
// as they stand), and the series that turns a conformal latitude back into a geodetic one.
#pragma once

#include "coordinates/transform/engine/latlong_proj.h"
#include "krav_export.h"

class CS_CoordinateSystem;

namespace krav {

// 1 when the system is projected, the datum of its geographic system is set up on the projection
// and every request of the table is found (ReadParameters); 0 at the first failure.
int StartProjection(CKRAVLatLongProj& projection, const CS_CoordinateSystem* system,
                    const KRAVParameterRequest* requests, int count);

template <int N>
int StartProjection(CKRAVLatLongProj& projection, const CS_CoordinateSystem* system,
                    const KRAVParameterRequest (&requests)[N]) {
    return StartProjection(projection, system, requests, N);
}

// True when the projection of a projected system has a parameter of that name (without regard to
// case): for the parameters a class takes in place of others, or may go without.
bool HasParameter(const CS_CoordinateSystem* system, const wchar_t* name);

// WGS 84 geocentric to grid: the geodetic base, then the class's Forward; the output height is the
// local ellipsoidal height; easting and northing become results 12 and 13.
template <class Projection> void GridFromWGS84(Projection& projection, const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) {
    CKRAVGeoPos geodetic;
    projection.CKRAVLatLongProj::TransFromWGS84(wgs84, geodetic);
    projection.Forward(geodetic, grid);
    grid.z = geodetic.z;
    projection.SetResult(KRAV_GRID_EASTING, grid.x);
    projection.SetResult(KRAV_GRID_NORTHING, grid.y);
}

// Grid to WGS 84 geocentric: the class's Inverse with the input height, then the geodetic base.
template <class Projection> void GridIntoWGS84(Projection& projection, const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) {
    CKRAVGeoPos geodetic;
    projection.Inverse(grid, geodetic);
    geodetic.z = grid.z;
    projection.CKRAVLatLongProj::TransIntoWGS84(geodetic, wgs84);
}

// Conformal latitude chi back to the geodetic latitude: chi + A' sin 2chi + B' sin 4chi +
// C' sin 6chi + D' sin 8chi, with the coefficients of the eccentricity squared (Snyder 3-5).
struct ConformalSeries {
    double a2 = 0.0, a4 = 0.0, a6 = 0.0, a8 = 0.0;

    void Init(double e2);
    double Latitude(double chi) const;
};

// The tangent of the geodetic latitude whose conformal latitude has the tangent taup, on an
// ellipsoid of eccentricity e: Newton's method on the tangents (Karney 2011), started from
// taup / (1 - e^2), which two steps bring to the rounding of the result from pole to pole.
KRAV_API double TangentFromConformalTangent(double taup, double e);

} // namespace krav

// The projections that add Forward and Inverse slots after the base's and convert to and from
// WGS 84 through them (krav::GridFromWGS84, krav::GridIntoWGS84). Each class keeps its own
// dynamic-creation record, linked to CKRAVLatLongProj's.
class KRAV_API KRAVGridProjection : public CKRAVLatLongProj {
public:
    // True for the classes whose conversions are this base's and their own Forward and Inverse
    // on constants of their own (the list in projection_support.cpp), over a self-contained datum.
    bool ConvertsWithoutLibraryState() const override;
    void TransIntoWGS84(const CKRAVGeoPos& grid, CKRAVGeoPos& wgs84) override;
    void TransFromWGS84(const CKRAVGeoPos& wgs84, CKRAVGeoPos& grid) override;
    // Local geodetic (radians) to grid (metres) and back.
    virtual void Forward(const CKRAVGeoPos& geodetic, CKRAVGeoPos& grid) = 0;
    virtual void Inverse(const CKRAVGeoPos& grid, CKRAVGeoPos& geodetic) = 0;
};
