// Fuzz target of the Romanian grid reader: the input is a ".GRD" grid. A grid that opens is probed
// as a value grid and as a shift grid across the extent its header gives and beyond.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/grid_reader.h"
#include "coordinates/transform/grids/rou_grid_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Along;
    grid_fuzz::WriteDeviceFile("\\rou\\fuzz.grd", data, size);
    RouGridFile grid;
    if (!grid.Open(L"\\rou\\fuzz.grd") || size < 48)
        return 0;
    // x min, x max, y min, y max.
    const double x0 = krav::LittleDouble(data), x1 = krav::LittleDouble(data + 8);
    const double y0 = krav::LittleDouble(data + 16), y1 = krav::LittleDouble(data + 24);
    grid_fuzz::ForEachProbe([&](double u, double v) {
        grid.InterpolateValue(Along(y0, y1, v), Along(x0, x1, u));
        grid.InterpolateShift(Along(x0, x1, u), Along(y0, y1, v));
    });
    return 0;
}
