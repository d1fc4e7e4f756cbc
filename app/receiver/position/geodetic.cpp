/*
 * Converts between geodetic and earth-centred coordinates on the WGS 84 ellipsoid, solves distance
 * and azimuths on a sphere, and shifts points sideways or along an azimuth. A geographic shift
 * chains the conversions: the offset becomes an earth-centred vector, is added to the point, and
 * the sum is converted back. The conversions take and return degrees, while SphericalInverse works
 * in radians throughout.
 */
#include "app/receiver/position/geodetic.h"

#include <cmath>

namespace {

// WGS 84, written as the reference arithmetic has them.
constexpr double kA = 6378137.0;
constexpr double kB = 6356752.314245179;
constexpr double kE2 = 0.0066943799901413165;
constexpr double kOneMinusE2 = 0.9933056200098587;
constexpr double kEp2B = 42841.31151331357; // e'^2 b
constexpr double kE2A = 42697.67270717997;  // e^2 a
constexpr double kSphereRadius = 6.371e6;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

} // namespace

void GeodeticToEcef(double latitude, double longitude, double height, double& X, double& Y, double& Z) {
    const double phi = latitude * kDegToRad;
    const double lambda = longitude * kDegToRad;
    const double sinPhi = std::sin(phi);
    const double n = kA / std::sqrt(1.0 - kE2 * sinPhi * sinPhi);
    X = (n + height) * std::cos(phi) * std::cos(lambda);
    Y = (n + height) * std::cos(phi) * std::sin(lambda);
    // The normal reaches the polar axis below the equatorial plane, so its length up from that
    // plane is only n times (1 - e^2).
    Z = (n * kOneMinusE2 + height) * sinPhi;
}

void EcefToGeodetic(double X, double Y, double Z, double& latitude, double& longitude, double& height) {
    const double p = std::sqrt(X * X + Y * Y);
    // Bowring's closed formula: the auxiliary angle theta gives the latitude in one pass, without
    // iteration.
    const double theta = std::atan(Z * kA / (p * kB));
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double phi = std::atan2(Z + kEp2B * s * s * s, p - kE2A * c * c * c);
    const double lambda = std::atan2(Y, X);
    const double sinPhi = std::sin(phi);
    const double n = kA / std::sqrt(1.0 - kE2 * sinPhi * sinPhi);
    const double cosPhi = std::cos(phi);
    height = cosPhi == 0.0 ? -n : p / cosPhi - n;
    latitude = phi * kRadToDeg;
    longitude = lambda * kRadToDeg;
}

void LocalToEcefDelta(double east, double north, double up, double& dX, double& dY, double& dZ, double latitude,
                      double longitude) {
    const double phi = latitude * kDegToRad;
    const double lambda = longitude * kDegToRad;
    // t is the part of the offset pointing away from the polar axis; the longitude then splits it
    // between X and Y. At latitude and longitude 0, up becomes X, east Y and north Z.
    const double t = std::cos(phi) * up - std::sin(phi) * north;
    dX = t * std::cos(lambda) - std::sin(lambda) * east;
    dY = t * std::sin(lambda) + std::cos(lambda) * east;
    dZ = std::cos(phi) * north + std::sin(phi) * up;
}

void SphericalInverse(double latitude1, double longitude1, double latitude2, double longitude2, double& backAzimuth,
                      double& distance, double& forwardAzimuth) {
    const double dLambda = longitude2 - longitude1;
    const double c =
        std::cos(latitude1) * std::cos(latitude2) * std::cos(dLambda) + std::sin(latitude1) * std::sin(latitude2);
    // acos is undefined beyond +-1, which rounding reaches for coincident and antipodal points.
    const double sigma = c <= -1.0 ? kPi : c >= 1.0 ? 0.0 : std::acos(c);
    distance = sigma * kSphereRadius;
    const double s = std::sin(dLambda) * std::cos(latitude1) * std::cos(latitude2);
    // s and u1 share the factor cos(latitude1), and s and u2 the factor cos(latitude2), so atan2
    // gets the right ratio without a division that would fail at a pole.
    const double u1 = std::sin(latitude2) - c * std::sin(latitude1);
    const double u2 = std::sin(latitude1) - c * std::sin(latitude2);
    // Coincident points also end here and get pi forward and 0 back.
    if (s == 0.0 && (u1 == 0.0 || u2 == 0.0)) {
        // One meridian through a pole, or the same point: the direction is north or south only.
        forwardAzimuth = latitude2 > latitude1 ? 0.0 : kPi;
        backAzimuth = kPi - forwardAzimuth;
        return;
    }
    forwardAzimuth = std::atan2(s, u1);
    backAzimuth = -std::atan2(s, u2);
    // Both angles take their sign from s, so one test brings both into the positive turn. From (0,
    // 0) to a point 90 degrees east, forward is pi/2 and back goes from -pi/2 to 3pi/2.
    if (forwardAzimuth < 0.0)
        forwardAzimuth += kTwoPi;
    else
        backAzimuth += kTwoPi;
}

// x is easting or longitude and y northing or latitude, so the geodetic calls below take them as
// y, x. The geographic shift starts at height 0, and the small height gained by leaving along the
// tangent plane is dropped.
void PolarOffset::Apply(double& x, double& y, bool geographic, double scale) const {
    const double d = distance_ * scale;
    const double alpha = azimuth_ * kDegToRad;
    const double de = std::sin(alpha) * d;
    const double dn = std::cos(alpha) * d;
    if (!geographic) {
        x += de;
        y += dn;
        return;
    }
    double dX, dY, dZ, X, Y, Z, h;
    LocalToEcefDelta(de, dn, 0.0, dX, dY, dZ, y, x);
    GeodeticToEcef(y, x, 0.0, X, Y, Z);
    EcefToGeodetic(X + dX, Y + dY, Z + dZ, y, x, h);
}

double LineOffset::Apply(double& x, double& y, double course, bool geographic, double scale) const {
    // The result is not reduced to 0..360: course 300 gives 390 on the nonzero side. Sine and
    // cosine don't mind, but a caller showing it may.
    const double azimuth = side_ != 0 ? course + 90.0 : course - 90.0;
    PolarOffset offset;
    offset.Set(distance_, azimuth);
    offset.Apply(x, y, geographic, scale);
    return azimuth;
}
