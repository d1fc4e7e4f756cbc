// The line of the MIF layer storage: one part of x, y vertices (z is not kept), laid out as the
// storage's vertex area so that runs of vertices copy straight between them. While a line is
// logged its points come one by one from the position thread; every operation takes the line's
// lock. Its recovery file ".log" holds the raw vertices, 16 bytes each (two little-endian
// doubles), without a header, and is written whole beside the old one and renamed over it.
#pragma once

#include <vector>

#include "app/map/line.h"

class MifLine : public Line {
public:
    MifLine() = default;

    void GetExtent(double extent[4]) override;
    int GetPointCount() override;
    int GetPoint(int index, MapPoint& point) override;
    // The new point's index, or -1 (the line unchanged) when the array cannot grow.
    int AddPoint(const MapPoint& point) override;
    uint8_t* Serialize(int& size) override;
    int SaveRecoveryLog(const std::wstring& path) override;
    int Deserialize(const uint8_t* record, int size) override;
    // Replaces the points by the whole vertices of the file and widens the extent over them.
    int LoadRecoveryLog(const std::wstring& path) override;

    // Replaces the whole content with n vertices (x, y pairs) and an extent; false when memory
    // runs out (the line is then empty).
    bool Assign(const double* vertices, int n, const double extent[4]);
    // The vertices as x, y pairs (under the caller's Guard).
    const double* Vertices() const { return vertices_.data(); }

private:
    void Widen(double x, double y);

    std::vector<double> vertices_;
    double extent_[4] = {1.7976931348623157e308, 1.7976931348623157e308, -1.7976931348623157e308,
                         -1.7976931348623157e308};
};
