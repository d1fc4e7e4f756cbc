// Fuzz target of the ".geo" geoid grid reader: the input is a geoid grid. A grid that opens is
// probed across its area with each interpolation order, by one grid that reuses its block and
// window from point to point and by one that loads them afresh for each point. (Heights may differ
// between the two: a reused window is kept while the point stays near its centre.)
#include "coordinates/transform/engine/geoid_grid.h"
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Along;
    grid_fuzz::WriteDeviceFile("\\geoid\\fuzz.geo", data, size);
    for (int order : {1, 2, 3}) {
        CKRAVGeoidGrid grid, fresh;
        if (!grid.Open("\\geoid\\fuzz.geo"))
            return 0;
        grid.m_order = order;
        const CKRAVGeoidGrid::Header& h = grid.GetHeader();
        grid_fuzz::ForEachProbe([&](double u, double v) {
            const double lat = Along(h.latMin, h.latMax, v), lon = Along(h.lonMin, h.lonMax, u);
            int height = 0;
            grid.Height(lat, lon, height);
            grid_fuzz::Require(fresh.Open("\\geoid\\fuzz.geo") == 1);
            fresh.m_order = order;
            fresh.Height(lat, lon, height);
        });
    }
    return 0;
}
