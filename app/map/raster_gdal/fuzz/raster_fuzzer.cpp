// Fuzzed bytes as a raster file: opened through the plug-in from GDAL's memory files, under each
// extension the plug-in serves, and drawn in map and in image pixels. A drawing paints only inside
// its rectangle and only opaque pixels (0x00RRGGBB); a small image drawn whole at one target pixel
// a source pixel, and a part of it drawn alone, paint the part's pixels alike where both paint.
#include "app/map/raster_plugin.h"
#include "tests/support/fuzz_check.h"

#include <cpl_vsi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" RasterPluginMap* OpenMap(const char* utf8Path);
extern "C" void CloseMap(RasterPluginMap* map);

namespace {

using fuzz_support::Check;

constexpr int kWidth = 64, kHeight = 48;
// No painted pixel has a high byte: one that has it is untouched.
constexpr uint32_t kUntouched = 0xA5123456;

struct Target {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, kUntouched);
    RasterPixelTarget target{pixels.data(), kWidth, kHeight, kWidth};
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * kWidth + x]; }
};

// Every pixel outside [left, right) x [top, bottom) untouched, every one inside untouched or opaque.
void CheckPainted(const Target& t, int left, int top, int right, int bottom) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = left <= x && x < right && top <= y && y < bottom;
            Check(t.At(x, y) == kUntouched || (inside && (t.At(x, y) >> 24) == 0));
        }
}

void Draw(RasterPluginMap* map) {
    double e[4];
    map->functions->GetImageExtent(map, e);
    Check(e[0] == 0 && e[2] == 0 && e[1] > 0 && e[3] > 0);
    const int width = static_cast<int>(e[1]), height = static_cast<int>(e[3]);
    map->functions->GetMapExtent(map, e);
    if (map->functions->IsGeoreferenced(map)) {
        Target t;
        map->functions->DrawMapPart(map, &t.target, 0, 0, kWidth, kHeight, e[0], e[1], e[2], e[3]);
        CheckPainted(t, 0, 0, kWidth, kHeight);
    }
    Target part;
    map->functions->DrawImagePart(map, &part.target, 3, 2, 60, 40, 0, width, height / 2.0, height);
    CheckPainted(part, 3, 2, 60, 40);
    if (width > kWidth || height > kHeight)
        return;
    Target whole, corner;
    map->functions->DrawImagePart(map, &whole.target, 0, 0, width, height, 0, width, 0, height);
    CheckPainted(whole, 0, 0, width, height);
    const int left = width / 2, top = height / 3;
    map->functions->DrawImagePart(map, &corner.target, left, top, width, height, left, width, top, height);
    CheckPainted(corner, left, top, width, height);
    // A damaged file may fail the read of the whole and not that of the part (or the other way):
    // a failed read leaves its target as it was. Where both drew, they drew alike.
    for (int y = top; y < height; ++y)
        for (int x = left; x < width; ++x)
            Check(corner.At(x, y) == whole.At(x, y) || corner.At(x, y) == kUntouched || whole.At(x, y) == kUntouched);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const char* const extensions[] = {"tif", "png", "jpg", "bmp", "gif", "jp2"};
    const std::string path = std::string("/vsimem/fuzz.") + extensions[data[0] % 6];
    VSILFILE* file = VSIFileFromMemBuffer(path.c_str(), const_cast<GByte*>(data + 1), size - 1, FALSE);
    if (file == nullptr)
        return 0;
    VSIFCloseL(file);
    if (RasterPluginMap* map = OpenMap(path.c_str())) {
        Draw(map);
        map->functions->GetCoordinateSystem(map);
        CloseMap(map);
    }
    VSIUnlink(path.c_str());
    return 0;
}
