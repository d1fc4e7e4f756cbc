// Geographic <-> geocentric conversions on an ellipsoid, and their WGS 84 forms exported as C
// functions. Latitude and longitude in radians, heights and coordinates in metres.
#pragma once

#include "coordinates/transform/engine/geo_pos.h"
#include "krav_export.h"

namespace krav {

// X, Y, Z of (latitude, longitude, height) on the ellipsoid (a, e2).
KRAV_API void GeodeticToGeocentric(double a, double e2, double latitude, double longitude, double height, double& x,
                                   double& y, double& z);

// Latitude, longitude and height of X, Y, Z on the ellipsoid (a, e2): latitude exactly 0 at
// |Z| <= 1e-5 m, otherwise two steps of Bowring's formula, exact to a few nanometres from 10 km
// below the surface to 100 km above it, the poles included.
KRAV_API void GeocentricToGeodetic(double a, double e2, double x, double y, double z, double& latitude,
                                   double& longitude, double& height);
// The same without the longitude, for a caller that knows it already.
KRAV_API void GeocentricToLatitudeAndHeight(double a, double e2, double x, double y, double z, double& latitude,
                                            double& height);

// The latitude and height that the same geocentric point has on an ellipsoid of the same semi-major
// axis whose e2 differs by de2 (WGS 84 and GRS80: about 1.1e-13), to first order in de2: the
// geocentric round trip for a zero datum shift between such ellipsoids without solving for the
// latitude. s and c are the sine and cosine of the latitude. The second-order term is about
// de2^2 a, far below a nanometre while |de2| <= kNearbyEllipsoidE2; the caller keeps |Z| > 1e-5 m,
// where the solution does not put the point on the equator.
inline constexpr double kNearbyEllipsoidE2 = 1e-9;
KRAV_API void ShiftToNearbyEllipsoid(double a, double e2, double de2, double latitude, double s, double c,
                                     double height, double& outLatitude, double& outHeight);
// The same with w = sqrt(1 - e2 s^2) at hand, as the geocentric form of the latitude has it.
KRAV_API void ShiftToNearbyEllipsoidFromW(double a, double e2, double de2, double latitude, double s, double c,
                                          double w, double height, double& outLatitude, double& outHeight);

} // namespace krav

extern "C" {
KRAV_API void _KRAVLGWGS84ToWGS84(const CKRAVGeoPos* geographic, CKRAVGeoPos* geocentric);
KRAV_API void _KRAVWGS84ToLGWGS84(const CKRAVGeoPos* geocentric, CKRAVGeoPos* geographic);
}
