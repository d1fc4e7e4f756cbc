// Fuzz target of the Romanian grid reader: the input is a ".GRD" grid. A grid that opens is probed
// as a value grid and as a shift grid across the extent its header gives and beyond. What answers
// is finite and within what a bicubic Hermite patch of the largest node can reach: the value
// weights add up to one, each slope is at most four nodes' size and its weights at most a quarter.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/grid_reader.h"
#include "coordinates/transform/grids/rou_grid_file.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest size of a finite node value of the file.
double LargestNode(const std::uint8_t* data, std::size_t size) {
    double largest = 0.0;
    for (std::size_t at = 48; at + 8 <= size; at += 8) {
        const double node = krav::LittleDouble(data + at);
        if (std::isfinite(node))
            largest = std::max(largest, std::fabs(node));
    }
    return largest;
}

// Nodes near the largest double may sum beyond it: no bound is known for those.
bool WithinPatch(double value, double largest) {
    const double reach = 4.0 * largest;
    return !std::isfinite(reach) || (std::isfinite(value) && std::fabs(value) <= reach * (1.0 + 1e-9));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Along;
    using grid_fuzz::Require;
    grid_fuzz::WriteDeviceFile("\\rou\\fuzz.grd", data, size);
    RouGridFile grid;
    if (!grid.Open(L"\\rou\\fuzz.grd") || size < 48)
        return 0;
    const double largest = LargestNode(data, size);
    // x min, x max, y min, y max.
    const double x0 = krav::LittleDouble(data), x1 = krav::LittleDouble(data + 8);
    const double y0 = krav::LittleDouble(data + 16), y1 = krav::LittleDouble(data + 24);
    grid_fuzz::ForEachProbe([&](double u, double v) {
        if (grid.InterpolateValue(Along(y0, y1, v), Along(x0, x1, u)))
            Require(WithinPatch(grid.GetValue(), largest));
        if (grid.InterpolateShift(Along(x0, x1, u), Along(y0, y1, v)))
            Require(WithinPatch(grid.GetShiftX(), largest) && WithinPatch(grid.GetShiftY(), largest));
    });
    return 0;
}
