// The GPS data of one logged point or vertex: the fix it was taken from and how it was logged.
// Copied by value; its owner is whoever logs or reads the point. A record with status 0 carries
// no GPS data (the survey storages then write the short record).
#pragma once

#include <cstdint>

struct GpsData {
    double latitude = 0;  // degrees, WGS 84
    double longitude = 0; // degrees
    double altitude = 0;  // ellipsoidal height, metres
    // The three vector components of the epoch (the receiver's vector sentence), metres.
    double deltaX = 0;
    double deltaY = 0;
    double deltaZ = 0;
    int32_t satellites = 0; // satellites used
    float pdop = 0;
    int32_t status = 0; // fix status 0 none, 1 autonomous, 2 SBAS, 3 differential, 4 RTK float, 5 RTK fixed
    bool glonass = false;
    float hrms = 0; // metres
    float vrms = 0;
    // UTC of the fix.
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;
    int32_t occupationTime = 0; // epochs averaged for the point
    double antennaHeight = 0;   // metres
    bool antennaSlant = false;  // the height was measured on the slant
    double offsetDistance = 0;  // metres
    double offsetBearing = 0;   // degrees
};
