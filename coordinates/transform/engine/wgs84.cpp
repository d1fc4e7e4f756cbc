#include "coordinates/transform/engine/wgs84.h"

#include <cmath>

namespace {
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84E2 = 0.0066943799901413165;
} // namespace

namespace krav {

void GeodeticToGeocentric(double a, double e2, double latitude, double longitude, double height, double& x, double& y,
                          double& z) {
    const double sinLat = std::sin(latitude);
    const double cosLat = std::cos(latitude);
    const double n = a / std::sqrt(1.0 - e2 * sinLat * sinLat);
    x = (n + height) * cosLat * std::cos(longitude);
    y = (n + height) * cosLat * std::sin(longitude);
    z = ((1.0 - e2) * n + height) * sinLat;
}

void GeocentricToGeodetic(double a, double e2, double x, double y, double z, double& latitude, double& longitude,
                          double& height) {
    longitude = std::atan2(y, x);
    GeocentricToLatitudeAndHeight(a, e2, x, y, z, latitude, height);
}

void GeocentricToLatitudeAndHeight(double a, double e2, double x, double y, double z, double& latitude,
                                   double& height) {
    const double p2 = x * x + y * y;
    if (std::fabs(z) <= 1e-5) {
        latitude = 0.0;
        height = std::sqrt(p2) - a;
        return;
    }
    // Bowring's formula twice from the parametric latitude of the point's own direction: each
    // step takes the latitude from the parametric latitude of the last, tan phi = (z + e'^2 b
    // sin^3 beta) / (p - e^2 a cos^3 beta), tan beta = (1 - f) tan phi. The second leaves a few
    // nanometres, the rounding of the result, from 10 km below the surface to 100 km above it.
    // Tangents stay quotients (numerator, denominator), so that the pole, where p is 0, needs no
    // case of its own.
    const double p = std::sqrt(p2);
    const double oneMinusF = std::sqrt(1.0 - e2);
    const double b = a * oneMinusF;
    const double ep2b = e2 / (1.0 - e2) * b, e2a = e2 * a;
    double numerator = z, denominator = p * oneMinusF; // tan beta
    double tanNumerator = 0.0, tanDenominator = 1.0;   // tan phi
    for (int step = 0; step < 2; ++step) {
        const double r = std::sqrt(numerator * numerator + denominator * denominator);
        const double s = numerator / r, c = denominator / r;
        tanNumerator = z + ep2b * s * s * s;
        tanDenominator = p - e2a * c * c * c;
        numerator = oneMinusF * tanNumerator;
        denominator = tanDenominator;
    }
    latitude = std::atan2(tanNumerator, tanDenominator);
    const double r = std::sqrt(tanNumerator * tanNumerator + tanDenominator * tanDenominator);
    const double s = tanNumerator / r, c = tanDenominator / r;
    height = p * c + z * s - a * std::sqrt(1.0 - e2 * s * s);
}

void ShiftToNearbyEllipsoid(double a, double e2, double de2, double latitude, double s, double c, double height,
                            double& outLatitude, double& outHeight) {
    // With p and Z held, dN/de2 = N s^2 / (2 W^2), dphi = s c (N + e2 dN/de2) de2 / (M + h) and
    // dh = N s^2 de2 / 2 (M, N the meridian and prime-vertical radii).
    // One division for 1 / W: the terms are a first-order change, whose own rounding is far
    // below the last place of the latitude and height it is added to.
    ShiftToNearbyEllipsoidFromW(a, e2, de2, latitude, s, c, std::sqrt(1.0 - e2 * s * s), height, outLatitude,
                                outHeight);
}

void ShiftToNearbyEllipsoidFromW(double a, double e2, double de2, double latitude, double s, double c, double w,
                                 double height, double& outLatitude, double& outHeight) {
    const double inverseW = 1.0 / w, inverseW2 = inverseW * inverseW;
    const double n = a * inverseW;
    const double m = n * (1.0 - e2) * inverseW2;
    outLatitude = latitude + s * c * n * (1.0 + 0.5 * e2 * s * s * inverseW2) * de2 / (m + height);
    outHeight = height + 0.5 * n * s * s * de2;
}

} // namespace krav

void _KRAVLGWGS84ToWGS84(const CKRAVGeoPos* geographic, CKRAVGeoPos* geocentric) {
    krav::GeodeticToGeocentric(kWgs84A, kWgs84E2, geographic->x, geographic->y, geographic->z, geocentric->x,
                               geocentric->y, geocentric->z);
}

void _KRAVWGS84ToLGWGS84(const CKRAVGeoPos* geocentric, CKRAVGeoPos* geographic) {
    double latitude, longitude, height;
    krav::GeocentricToGeodetic(kWgs84A, kWgs84E2, geocentric->x, geocentric->y, geocentric->z, latitude, longitude,
                               height);
    geographic->x = latitude;
    geographic->y = longitude;
    geographic->z = height;
}
