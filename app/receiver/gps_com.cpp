/*
 * Computes speed as the length of the velocity vector from the driver's GetPosition: (3, 4, 0)
 * gives 5.
 */
#include "app/receiver/gps_com.h"

#include <cmath>

bool GpsCom::GetSpeed(float& speed) {
    GpsPositionRecord position;
    if (!GetPosition(position))
        return false;
    const double* v = position.velocity;
    speed = static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    return true;
}
