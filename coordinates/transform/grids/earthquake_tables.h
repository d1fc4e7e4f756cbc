// The built-in earthquakes of the crustal motion model and their rectangular fault planes, as
// generated at build time from the committed tables.
#pragma once

namespace krav {

struct EarthquakeRow {
    double latitude;      // epicentre, rad
    double westLongitude; // rad, positive west
    double radius;        // radius of influence, m
    int time;             // model minutes
    int firstPlane;       // counted from 1
    int planeCount;
};

struct FaultPlaneRow {
    double strike; // rad, clockwise from north
    double halfLength;
    double latitude;
    double westLongitude;
    double strikeSlip;
    double dipSlip;
    double dip;
    double depth;
    double width;
};

extern const int kEarthquakeCount;
extern const int kFaultPlaneCount;
extern const EarthquakeRow kEarthquakeRows[];
extern const FaultPlaneRow kFaultPlaneRows[];

} // namespace krav
