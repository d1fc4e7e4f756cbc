// The distance and azimuth from the current position to the navigation target, shared between
// the position-processing thread (Update) and the user interface thread (SetOrigin, Get). Its
// lock covers the target and the results and is always taken alone.
#pragma once

#include "app/receiver/win_thread.h"

class DistanceAzimuth {
public:
    DistanceAzimuth() = default;

    // The target, in degrees (kept in radians).
    void SetOrigin(double latitude, double longitude);
    // Azimuth and distance from (latitude, longitude) in degrees to the target, on the sphere.
    void Update(double latitude, double longitude);
    // Azimuth in degrees and distance in metres of the last Update; zero before the first.
    void Get(double& azimuth, double& distance);

private:
    double targetLatitude_ = 0; // radians
    double targetLongitude_ = 0;
    double azimuth_ = 0;  // degrees
    double distance_ = 0; // metres
    CriticalSection lock_;
};
