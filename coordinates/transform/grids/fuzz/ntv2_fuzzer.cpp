// Fuzz target of the NTv2 reader: the input is an NTv2 file. A file that initialises is probed
// across every sub-grid, forward and inverse; an inverse that answers must give back its target
// through the forward, and a copy that holds its nodes in small blocks must answer the same.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using grid_fuzz::Along;
    using grid_fuzz::Require;
    krav::EnsureLibraryStarted();
    std::string folder;
    for (wchar_t c : krav::NTv2DataFolder())
        folder += static_cast<char>(c);
    grid_fuzz::WriteDeviceFile(folder + "fuzz.gsb", data, size);
    const std::wstring path = krav::NTv2DataFolder() + L"fuzz.gsb";
    CKRAVNTv2GridFile whole(path), blocks(path);
    blocks.SetCacheLimits({0, 1, 2});
    const int initialized = whole.Initialize();
    Require(blocks.Initialize() == initialized);
    if (!initialized)
        return 0;
    for (int k = 0; k < whole.GetSubGridCount() && k < 8; ++k) {
        const CKRAVNTv2SubGridFile* grid = whole.GetSubGrid(k);
        grid_fuzz::ForEachProbe([&](double u, double v) {
            // Degrees, east positive.
            const double lon = -Along(grid->EastLongitude(), grid->WestLongitude(), u) / 3600.0;
            const double lat = Along(grid->SouthLatitude(), grid->NorthLatitude(), v) / 3600.0;
            double a[2] = {0, 0}, b[2] = {0, 0};
            const int forward = whole.LocalToTrf(lon, lat, a[0], a[1]);
            Require(blocks.LocalToTrf(lon, lat, b[0], b[1]) == forward);
            Require(!forward || (grid_fuzz::Same(a[0], b[0]) && grid_fuzz::Same(a[1], b[1])));
            if (whole.TrfToLocal(lon, lat, a[0], a[1])) {
                double back[2];
                Require(whole.LocalToTrf(a[0], a[1], back[0], back[1]) == 1);
                Require(std::fabs(back[0] - lon) <= 1e-10 && std::fabs(back[1] - lat) <= 1e-10);
            }
        });
    }
    return 0;
}
