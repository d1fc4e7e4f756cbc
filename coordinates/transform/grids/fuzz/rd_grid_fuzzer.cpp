// Fuzz target of the RD correction grid reader: the input serves as both the X2c and the Y2c grid.
// A pair that opens is probed across the RD area and beyond, both ways. A correction that answers
// is finite and no larger than the cubic convolution of the largest node can make it: the weights
// of one axis add up, in size, to at most 1.25.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/grid_reader.h"
#include "coordinates/transform/grids/rd_transformation.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest size of a finite node of the file.
double LargestNode(const std::uint8_t* data, std::size_t size) {
    double largest = 0.0;
    const std::size_t end =
        RDCorrectionGridFile::kDataOffset + 4u * RDCorrectionGridFile::kRows * RDCorrectionGridFile::kColumns;
    for (std::size_t at = RDCorrectionGridFile::kDataOffset; at + 4 <= std::min(size, end); at += 4) {
        const double node = krav::LittleFloat(data + at);
        if (std::isfinite(node))
            largest = std::max(largest, std::fabs(node));
    }
    return largest;
}

bool WithinConvolution(double from, double to, double largest) {
    return std::isfinite(to) && std::fabs(to - from) <= 1.25 * 1.25 * largest * (1.0 + 1e-9) + 1e-6;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Require;
    grid_fuzz::WriteDeviceFile("\\rd\\x2c.grd", data, size);
    grid_fuzz::WriteDeviceFile("\\rd\\y2c.grd", data, size);
    RDTransformation rd;
    if (!rd.Open(L"\\rd\\x2c.grd", L"\\rd\\y2c.grd"))
        return 0;
    const double largest = LargestNode(data, size);
    grid_fuzz::ForEachProbe([&](double u, double v) {
        // The grids' nodes span x -8 to 301 km and y 288 to 630 km.
        const double x = grid_fuzz::Along(-8000.0, 301000.0, u), y = grid_fuzz::Along(288000.0, 630000.0, v);
        double ox, oy;
        if (rd.ApplyCorrection(x, y, ox, oy))
            Require(WithinConvolution(x, ox, largest) && WithinConvolution(y, oy, largest));
        if (rd.RemoveCorrection(x, y, ox, oy))
            Require(WithinConvolution(x, ox, largest) && WithinConvolution(y, oy, largest));
    });
    return 0;
}
