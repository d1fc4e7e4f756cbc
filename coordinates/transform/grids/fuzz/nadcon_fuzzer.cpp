// Fuzz target of the NADCON reader: the input serves as both files of a pair (so their headers
// agree). A pair that opens is probed across its area, forward and inverse; an inverse that answers
// must give back its target, and a copy that holds its rows in small blocks must answer the same.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/nadcon_trans.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Along;
    using grid_fuzz::Require;
    grid_fuzz::WriteDeviceFile("\\nad\\fuzz\\conus.las", data, size);
    grid_fuzz::WriteDeviceFile("\\nad\\fuzz\\conus.los", data, size);
    CTNadconTrans whole(CTNadconTrans::NADCON), blocks(CTNadconTrans::NADCON);
    blocks.SetCacheLimits({0, 1, 2});
    const bool opened = whole.update(0, "\\nad\\fuzz") != nullptr;
    Require((blocks.update(0, "\\nad\\fuzz") != nullptr) == opened);
    if (!opened)
        return 0;
    const NadconGridArea& area = whole.GetArea(0);
    grid_fuzz::ForEachProbe([&](double u, double v) {
        const double lat = Along(area.south, area.north, v), lon = Along(area.west, area.east, u);
        double a[2] = {0, 0}, b[2] = {0, 0};
        const int forward = whole.TransForward(lat, lon, a[0], a[1], nullptr, nullptr);
        Require(blocks.TransForward(lat, lon, b[0], b[1], nullptr, nullptr) == forward);
        Require(!forward || (grid_fuzz::Same(a[0], b[0]) && grid_fuzz::Same(a[1], b[1])));
        if (whole.TransBackward(lat, lon, a[0], a[1], nullptr, nullptr)) {
            double back[2];
            Require(whole.TransForward(a[0], a[1], back[0], back[1], nullptr, nullptr) == 1);
            Require(std::fabs(back[0] - lat) <= 1e-10 && std::fabs(back[1] - lon) <= 1e-10);
        }
    });
    return 0;
}
