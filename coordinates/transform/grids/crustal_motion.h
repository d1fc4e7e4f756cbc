// The crustal motion model: region polygons, velocity grids and plate rotations that give the
// ground's velocity at a point, the frame rates that carry velocities between frames, its time
// base in model minutes, and the earthquake displacements of the built-in fault planes.
// Inside: latitudes radians north positive, longitudes radians positive WEST, velocities mm/yr
// (north, east, up), distances metres. Process-wide tables, set up once; not reentrant.
#pragma once

#include "krav_export.h"

#include <string>

namespace krav {

struct Displacement {
    double latitude = 0.0, westLongitude = 0.0, height = 0.0;
};

// Model minutes of a date (the modified Julian day times 1440 plus the time of day).
KRAV_API int DateToModelMinutes(int year, int month, int day, int hour, int minute);
KRAV_API double TruncateTowardZero(double x);

KRAV_API void SetModelConstants();
KRAV_API void SetFrameParameters();
KRAV_API int ModelReferenceTime();

// GRS 1980 conversions (east longitude).
KRAV_API void GeodeticToGeocentric(double latitude, double eastLongitude, double height, double& x, double& y,
                                   double& z);
KRAV_API bool GeocentricToGeodetic(double x, double y, double z, double& latitude, double& eastLongitude,
                                   double& height);
KRAV_API void RadiiOfCurvature(double latitude, double& rm, double& rp);
KRAV_API void GeocentricToLocalVelocity(double latitude, double eastLongitude, double vx, double vy, double vz,
                                        double& vn, double& ve, double& vu);
KRAV_API void LocalToGeocentricVelocity(double latitude, double eastLongitude, double vn, double ve, double vu,
                                        double& vx, double& vy, double& vz);

// 0 outside, 1 inside, 2 on the boundary.
KRAV_API int PointInPolygon(double latitude, double westLongitude, const double* latitudes, const double* longitudes,
                            int count);
// Region 1 to 11, or 0.
KRAV_API int FindRegion(double latitude, double westLongitude);
// Velocity in frame slot 1; false when the region's velocity grid is not loaded.
KRAV_API bool ModelVelocity(double latitude, double westLongitude, int region, double& vn, double& ve, double& vu);
KRAV_API void PlateVelocity(int plate, double x, double y, double z, double& vx, double& vy, double& vz);
KRAV_API void TransformVelocity(double x, double y, double z, double& vx, double& vy, double& vz, int from, int to);
// Region (0 for none) with the velocity; false when the region has no usable velocity.
KRAV_API bool PredictVelocity(double latitude, double westLongitude, int& region, double& vn, double& ve, double& vu);

// The velocity grids: 90996 little-endian doubles in grid order, read from an optional file.
enum { kVelocityValueCount = 90996 };
KRAV_API bool LoadVelocityGrids(const std::wstring& devicePath);
KRAV_API bool VelocityGridsLoaded();
KRAV_API void ForgetVelocityGrids();

// Earthquake displacements (radians and metres) at a point between the reference time and a time.
KRAV_API Displacement EarthquakeDisplacement(double latitude, double westLongitude, int time);
KRAV_API Displacement FaultPlaneDisplacement(double latitude, double westLongitude, int plane);
// Unit-slip components: along strike, across strike, up for strike slip [0..2] and dip slip [3..5].
KRAV_API void RectangularFaultDisplacement(double x1, double x2, double halfLength, double depth, double width,
                                           double dip, double result[6]);
KRAV_API void OkadaCornerTerms(double xi, double eta, double q, double sinDelta, double cosDelta, double ratio,
                               double twoPi, bool vertical, double result[6]);
KRAV_API int EarthquakeCount();
KRAV_API int FaultPlaneCount();

} // namespace krav
