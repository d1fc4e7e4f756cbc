// Fuzzed bytes as a raster file: opened through the plug-in from GDAL's memory files, under each
// extension the plug-in serves, and drawn in map and in image pixels.
#include "app/map/raster_plugin.h"

#include <cpl_vsi.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" RasterPluginMap* OpenMap(const char* utf8Path);
extern "C" void CloseMap(RasterPluginMap* map);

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
        std::vector<uint32_t> pixels(64 * 48, 0x00FFFFFF);
        RasterPixelTarget target{pixels.data(), 64, 48, 64};
        double e[4];
        map->functions->GetMapExtent(map, e);
        if (map->functions->IsGeoreferenced(map))
            map->functions->DrawMapPart(map, &target, 0, 0, 64, 48, e[0], e[1], e[2], e[3]);
        map->functions->GetImageExtent(map, e);
        map->functions->DrawImagePart(map, &target, 3, 2, 60, 40, e[0], e[1] / 2, e[2], e[3]);
        map->functions->GetCoordinateSystem(map);
        CloseMap(map);
    }
    VSIUnlink(path.c_str());
    return 0;
}
