// Fuzz target of the crustal motion model's velocity grids file: the input, repeated to the file's
// size, is the grids' little-endian doubles. Grids that load give, at points across the model's
// regions and around them, a finite velocity or none.
#include "coordinates/transform/grids/crustal_motion.h"
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> file(8 * static_cast<std::size_t>(krav::kVelocityValueCount));
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = data[i % size];
    grid_fuzz::WriteDeviceFile("\\velocity.bin", file.data(), file.size());
    krav::ForgetVelocityGrids();
    if (!krav::LoadVelocityGrids(L"\\velocity.bin"))
        return 0;
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    grid_fuzz::ForEachProbe([&](double u, double v) {
        const double latitude = grid_fuzz::Along(15.0, 75.0, v) * kDegree;
        const double westLongitude = grid_fuzz::Along(55.0, 180.0, u) * kDegree;
        int region = 0;
        double vn = 0, ve = 0, vu = 0;
        if (krav::PredictVelocity(latitude, westLongitude, region, vn, ve, vu))
            grid_fuzz::Require(std::isfinite(vn) && std::isfinite(ve) && std::isfinite(vu));
    });
    return 0;
}
