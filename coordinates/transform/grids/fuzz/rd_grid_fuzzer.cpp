// Fuzz target of the RD correction grid reader: the input serves as both the X2c and the Y2c grid.
// A pair that opens is probed across the RD area and beyond, both ways.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/rd_transformation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    grid_fuzz::WriteDeviceFile("\\rd\\x2c.grd", data, size);
    grid_fuzz::WriteDeviceFile("\\rd\\y2c.grd", data, size);
    RDTransformation rd;
    if (!rd.Open(L"\\rd\\x2c.grd", L"\\rd\\y2c.grd"))
        return 0;
    grid_fuzz::ForEachProbe([&](double u, double v) {
        // The grids' nodes span x -8 to 301 km and y 288 to 630 km.
        const double x = grid_fuzz::Along(-8000.0, 301000.0, u), y = grid_fuzz::Along(288000.0, 630000.0, v);
        double ox, oy;
        rd.ApplyCorrection(x, y, ox, oy);
        rd.RemoveCorrection(x, y, ox, oy);
    });
    return 0;
}
