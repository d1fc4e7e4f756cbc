// Fuzz target of the ".geo" geoid grid reader: the input is a geoid grid. A grid that opens is
// probed across its area with each interpolation order, by one grid that holds every node in
// memory and one that reads its blocks from the file: both take the same calls in the same order
// and must answer the same heights. A third grid, opened afresh for each point, loads its block
// and window anew every time (its heights may differ from the others': a reused window is kept
// while the point stays near its centre).
#include "coordinates/transform/engine/geoid_grid.h"
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Along;
    using grid_fuzz::Require;
    grid_fuzz::WriteDeviceFile("\\geoid\\fuzz.geo", data, size);
    for (int order : {1, 2, 3}) {
        CKRAVGeoidGrid held, blocks, fresh;
        blocks.m_maxHeldNodes = 0;
        const int opened = held.Open("\\geoid\\fuzz.geo");
        Require(blocks.Open("\\geoid\\fuzz.geo") == opened);
        if (!opened)
            return 0;
        held.m_order = blocks.m_order = order;
        const CKRAVGeoidGrid::Header& h = held.GetHeader();
        grid_fuzz::ForEachProbe([&](double u, double v) {
            const double lat = Along(h.latMin, h.latMax, v), lon = Along(h.lonMin, h.lonMax, u);
            int fromMemory = 0, fromFile = 0;
            const int answered = held.Height(lat, lon, fromMemory);
            Require(blocks.Height(lat, lon, fromFile) == answered);
            Require(!answered || fromMemory == fromFile);
            Require(fresh.Open("\\geoid\\fuzz.geo") == 1);
            fresh.m_order = order;
            int height = 0;
            fresh.Height(lat, lon, height);
        });
    }
    return 0;
}
