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
    const double p2 = x * x + y * y;
    if (std::fabs(z) <= 1e-5) {
        latitude = 0.0;
        height = std::sqrt(p2) - a;
        return;
    }
    double zz = z;
    for (int i = 0; i < 100; ++i) {
        const double s = zz / std::sqrt(zz * zz + p2);
        const double n = a / std::sqrt(1.0 - e2 * s * s);
        const double next = z + e2 * n * s;
        const bool done = std::fabs(next - zz) < 1e-5;
        zz = next;
        if (done)
            break;
    }
    const double r = std::sqrt(zz * zz + p2);
    const double s = zz / r;
    latitude = std::atan2(s, std::sqrt(1.0 - s * s));
    height = r - a / std::sqrt(1.0 - e2 * s * s);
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
