// Shared pieces of the grid readers' fuzz targets: a temporary device root for the library, the
// input written as a grid file below it, probe points across an extent, and a check that stops
// the run on a broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace grid_fuzz {

inline void Require(bool condition) {
    if (!condition)
        std::abort();
}

// Writes the bytes to a device path below the fuzzing root (made and the library started on the
// first call), folders created; the path uses backslashes and starts with one.
void WriteDeviceFile(const std::string& devicePath, const std::uint8_t* data, std::size_t size);

// Calls probe(u, v) for fractions of an extent on both axes: the edges, inside and a little beyond.
template <typename Probe> void ForEachProbe(Probe probe) {
    static const double kFractions[] = {-0.05, 0.0, 0.0137, 0.25, 0.5, 0.731, 0.999, 1.0, 1.05};
    for (double u : kFractions)
        for (double v : kFractions)
            probe(u, v);
}

// The same value, a NaN matching any NaN.
inline bool Same(double a, double b) {
    return a == b || (a != a && b != b);
}

// lo + u (hi - lo).
inline double Along(double lo, double hi, double u) {
    return lo + u * (hi - lo);
}

} // namespace grid_fuzz
