// Fuzz target of the NTv2 reader: the input is an NTv2 file. A file that initialises is probed
// across every sub-grid, forward and inverse; an inverse that answers must give back its target
// through the forward, and a copy that holds its nodes in small blocks must answer the same. Both
// copies take the same calls in the same order: the search for a point's sub-grid tries the one it
// found last first, so the answers at a point two sub-grids hold may follow the calls before it.
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"
#include "coordinates/transform/grids/library_data_folder.h"
#include "coordinates/transform/grids/ntv2_datum_shift.h"

#include <cmath>

namespace {

// What one probe of a file answers: the forward at the point, the inverse at it and the forward of
// that inverse.
struct Answers {
    int forward = 0, inverse = 0, back = 0;
    double f[2] = {0, 0}, i[2] = {0, 0}, b[2] = {0, 0};
};

Answers Probe(CKRAVNTv2GridFile& file, double lon, double lat) {
    Answers r;
    r.forward = file.LocalToTrf(lon, lat, r.f[0], r.f[1]);
    r.inverse = file.TrfToLocal(lon, lat, r.i[0], r.i[1]);
    if (r.inverse)
        r.back = file.LocalToTrf(r.i[0], r.i[1], r.b[0], r.b[1]);
    return r;
}

bool SamePair(const double* a, const double* b) {
    return grid_fuzz::Same(a[0], b[0]) && grid_fuzz::Same(a[1], b[1]);
}

} // namespace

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
            const Answers a = Probe(whole, lon, lat), b = Probe(blocks, lon, lat);
            Require(a.forward == b.forward && (!a.forward || SamePair(a.f, b.f)));
            Require(a.inverse == b.inverse && (!a.inverse || SamePair(a.i, b.i)));
            if (a.inverse) {
                Require(a.back == 1 && b.back == 1 && SamePair(a.b, b.b));
                Require(std::fabs(a.b[0] - lon) <= 1e-10 && std::fabs(a.b[1] - lat) <= 1e-10);
            }
        });
    }
    return 0;
}
