// The running area, perimeter and length of a line or area feature being logged, one per logging
// slot. Vertices are (a, b): latitude and longitude in degrees for a geographic job (kept in
// radians, summed on a sphere of 6371 km), or northing and easting in metres. The area is signed
// by the direction of travel (the two forms have opposite signs); callers show absolute values.
// Changed only on the position-processing thread inside the processor's transformation lock;
// readers and resetters on other threads take that lock.
#pragma once

class AreaAccumulator {
public:
    AreaAccumulator() = default;
    // Empties the accumulator for a new feature.
    void Reset() { *this = AreaAccumulator(); }
    // Adds a vertex and recomputes area, perimeter, closing length and path length.
    void AddPoint(double a, double b, bool geographic);

    double Area() const { return area_; }             // square metres, signed
    double Perimeter() const { return perimeter_; }   // path plus closing segment, metres
    double PathLength() const { return pathLength_; } // the open polyline, metres
    double ClosingLength() const { return closingLength_; }

private:
    int started_ = 0;
    double area_ = 0;
    double perimeter_ = 0;
    double closingLength_ = 0;
    double planarSum_ = 0;    // twice the signed planar area of the open path
    double sphericalSum_ = 0; // sum of longitude step x mean latitude, radians squared
    double pathLength_ = 0;
    double minLatitude_ = 0; // radians
    double maxLatitude_ = 0;
    double lastA_ = 0, lastB_ = 0;
    double firstA_ = 0, firstB_ = 0;
};
