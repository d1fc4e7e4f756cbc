// Small geodetic tools of the position processing on the WGS 84 ellipsoid: geodetic <-> earth-
// centred coordinates, the rotation of a local offset, the point and line offsets that move a
// position by a distance in a direction, and the inverse problem on a sphere. None keeps shared
// state; angles are degrees unless a name says radians.
#pragma once

// Ellipsoid (latitude, longitude in degrees, height in metres) to earth-centred X, Y, Z (metres).
void GeodeticToEcef(double latitude, double longitude, double height, double& X, double& Y, double& Z);
// Earth-centred to ellipsoid, closed form after Bowring (sub-millimetre near the surface).
void EcefToGeodetic(double X, double Y, double Z, double& latitude, double& longitude, double& height);
// Rotates a local east, north, up offset at (latitude, longitude) into earth-centred deltas.
void LocalToEcefDelta(double east, double north, double up, double& dX, double& dY, double& dZ, double latitude,
                      double longitude);

// The inverse problem on the sphere of radius 6371 km, all angles in radians: the distance in
// metres and the forward and back azimuths, both in [0, 2pi].
void SphericalInverse(double latitude1, double longitude1, double latitude2, double longitude2, double& backAzimuth,
                      double& distance, double& forwardAzimuth);

// The offset of a point: a distance along an azimuth (degrees clockwise from north).
class PolarOffset {
public:
    PolarOffset() = default;
    void Set(double distance, double azimuth) {
        distance_ = distance;
        azimuth_ = azimuth;
    }
    double Distance() const { return distance_; }
    double Azimuth() const { return azimuth_; }

    // Moves (x, y). Planar: x easting, y northing, the distance times `scale` (metres into job
    // units). Geographic: x longitude, y latitude in degrees, the distance in metres, moved in the
    // tangent plane at the ellipsoid surface.
    void Apply(double& x, double& y, bool geographic, double scale) const;

private:
    double azimuth_ = 0;
    double distance_ = 0;
};

// The offset of a line, perpendicular to the direction of travel.
class LineOffset {
public:
    LineOffset() = default;
    void Set(double distance, int side) {
        distance_ = distance;
        side_ = side;
    }
    double Distance() const { return distance_; }
    int Side() const { return side_; }

    // Moves (x, y) as PolarOffset::Apply along course + 90 (side non-zero: right of travel) or
    // course - 90; returns that azimuth, not brought into 0..360.
    double Apply(double& x, double& y, double course, bool geographic, double scale) const;

private:
    double distance_ = 0;
    int side_ = 0; // non-zero: right of the direction of travel
};
