/*
 * Holds a target and the latest azimuth and distance to it, converting between the callers'
 * degrees and the radians of SphericalInverse. Changing the target leaves the results as they are
 * until the next Update.
 */
#include "app/receiver/position/distance_azimuth.h"

#include "app/receiver/position/geodetic.h"

namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
} // namespace

void DistanceAzimuth::SetOrigin(double latitude, double longitude) {
    CriticalSection::Lock lock(lock_);
    targetLatitude_ = latitude * kDegToRad;
    targetLongitude_ = longitude * kDegToRad;
}

void DistanceAzimuth::Update(double latitude, double longitude) {
    double targetLatitude, targetLongitude;
    {
        // Both coordinates are copied under one lock so they belong to the same target; the
        // trigonometry then runs without holding up other threads.
        CriticalSection::Lock lock(lock_);
        targetLatitude = targetLatitude_;
        targetLongitude = targetLongitude_;
    }
    double back, distance, forward;
    SphericalInverse(latitude * kDegToRad, longitude * kDegToRad, targetLatitude, targetLongitude, back, distance,
                     forward);
    CriticalSection::Lock lock(lock_);
    azimuth_ = forward * kRadToDeg;
    distance_ = distance;
}

void DistanceAzimuth::Get(double& azimuth, double& distance) {
    CriticalSection::Lock lock(lock_);
    azimuth = azimuth_;
    distance = distance_;
}
