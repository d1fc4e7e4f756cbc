// Fuzz target of the GR3DF97A grid reader: the input is a ".bin" grid. A grid that loads is probed
// across its bounds; a translation it answers must be the same when asked again.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/gr3df97a_shift.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Along;
    grid_fuzz::WriteDeviceFile("\\gr3d\\gr3df97a.bin", data, size);
    CKRAVGR3D97AGridFile grid;
    if (!grid.Load(L"\\gr3d\\gr3df97a.bin"))
        return 0;
    grid_fuzz::ForEachProbe([&](double u, double v) {
        const double lat = Along(grid.SouthLatitude(), grid.NorthLatitude(), v);
        const double lon = Along(grid.WestLongitude(), grid.EastLongitude(), u);
        double t[3], again[3];
        if (grid.Interpolate(lat, lon, t[0], t[1], t[2])) {
            grid_fuzz::Require(grid.Interpolate(lat, lon, again[0], again[1], again[2]) == 1);
            for (int k = 0; k < 3; ++k)
                grid_fuzz::Require(grid_fuzz::Same(t[k], again[k]));
        }
    });
    return 0;
}
