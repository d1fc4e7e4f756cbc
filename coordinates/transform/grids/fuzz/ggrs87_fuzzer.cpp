// Fuzz target of the GGRS87 correction grid reader: the input is a text grid. A grid that loads is
// probed across the extent its own header gives and beyond; the bilinear correction it answers
// stays within the range of its nodes.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/ggrs87_grid.h"

#include <algorithm>
#include <cmath>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    grid_fuzz::WriteDeviceFile("\\ggrs87\\dE.grd", data, size);
    CKRAVGGRS87GridFile grid;
    if (!grid.Load(L"\\ggrs87\\dE.grd"))
        return 0;
    // Nodes are hundredths of the file unit; a correction is a ten-thousandth of a node in metres.
    int lowest = grid.Node(0, 0), highest = lowest;
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.Columns(); ++column) {
            lowest = std::min(lowest, grid.Node(row, column));
            highest = std::max(highest, grid.Node(row, column));
        }
    // Rows, columns, spacing, first northing, first easting: the first five numbers of the text.
    std::istringstream header(std::string(reinterpret_cast<const char*>(data), size));
    header.imbue(std::locale::classic());
    double rows = 0, columns = 0, spacing = 0, north = 0, east = 0;
    header >> rows >> columns >> spacing >> north >> east;
    grid_fuzz::ForEachProbe([&](double u, double v) {
        int found = 0;
        const double correction = grid.Interpolate(east + u * columns * spacing, north + v * rows * spacing, found);
        if (found)
            grid_fuzz::Require(lowest * 0.0001 - 1e-9 <= correction && correction <= highest * 0.0001 + 1e-9);
        else
            grid_fuzz::Require(correction == 0.0);
    });
    return 0;
}
