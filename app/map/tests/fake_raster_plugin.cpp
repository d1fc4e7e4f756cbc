// A raster plug-in for the tests. It serves a text file whose first line is the raster's WKT and
// whose second line, when present, holds the map extent "xmin xmax ymin ymax"; a third line
// "ungeoreferenced" makes an image that needs calibration. A file whose first line is "refuse" (or
// that cannot be read) gives no map object. Calibration points are the host's 56-byte
// records, kept as given. Every call is counted in the object, so a test can see what reached it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/map/raster_plugin.h"

namespace {

constexpr size_t kRecordBytes = 56;

struct FakeMap {
    RasterPluginMap base;
    std::string wkt;
    double extent[4] = {0, 1, 0, 1};
    std::vector<char> points;
    int notified = -1;
    bool georeferenced = true;
};

FakeMap* Self(RasterPluginMap* map) {
    return reinterpret_cast<FakeMap*>(map);
}

int SetCalibration(RasterPluginMap* map, const void* points, int count, const char* wkt) {
    if (points == nullptr || count <= 0)
        Self(map)->points.clear();
    else
        Self(map)->points.assign(static_cast<const char*>(points), static_cast<const char*>(points) + count * kRecordBytes);
    Self(map)->wkt = wkt;
    return count;
}
int GetCalibrationPointCount(RasterPluginMap* map) {
    return static_cast<int>(Self(map)->points.size() / kRecordBytes);
}
int GetCalibration(RasterPluginMap* map, void* points, int count, char* wkt, int size) {
    const size_t bytes = std::min(Self(map)->points.size(), static_cast<size_t>(count) * kRecordBytes);
    if (bytes > 0)
        std::memcpy(points, Self(map)->points.data(), bytes);
    std::snprintf(wkt, static_cast<size_t>(size), "%s", Self(map)->wkt.c_str());
    return 1;
}
const char* GetCoordinateSystem(RasterPluginMap* map) {
    return Self(map)->wkt.c_str();
}
void GetMapExtent(RasterPluginMap* map, double extent[4]) {
    std::memcpy(extent, Self(map)->extent, sizeof(double) * 4);
}
void GetImageExtent(RasterPluginMap*, double extent[4]) {
    const double image[4] = {0, 100, 0, 50};
    std::memcpy(extent, image, sizeof image);
}
void Draw(RasterPluginMap*, RasterPixelTarget*, int, int, int, int, double, double, double, double) {}
void NotifyLayer(RasterPluginMap* map, int index) {
    Self(map)->notified = index;
}
// The notified index tells the test that the notice arrived: georeferenced answers it back + 2.
int IsGeoreferenced(RasterPluginMap* map) {
    return Self(map)->georeferenced ? Self(map)->notified + 2 : 0;
}

const RasterPluginFunctions kFunctions = {nullptr,
                                          SetCalibration,
                                          GetCalibrationPointCount,
                                          GetCalibration,
                                          GetCoordinateSystem,
                                          GetMapExtent,
                                          GetImageExtent,
                                          Draw,
                                          Draw,
                                          NotifyLayer,
                                          IsGeoreferenced};

} // namespace

extern "C" __attribute__((visibility("default"))) RasterPluginMap* OpenMap(const char* utf8Path) {
    std::ifstream file(utf8Path);
    std::string wkt;
    if (!std::getline(file, wkt))
        return nullptr;
    if (!wkt.empty() && wkt.back() == '\r')
        wkt.pop_back(); // the tests write their rasters as ANSI text
    if (wkt == "refuse")
        return nullptr;
    auto* map = new FakeMap;
    map->base.functions = &kFunctions;
    map->wkt = wkt;
    std::string extent;
    if (std::getline(file, extent))
        std::sscanf(extent.c_str(), "%lf %lf %lf %lf", &map->extent[0], &map->extent[1], &map->extent[2],
                    &map->extent[3]);
    std::string state;
    if (std::getline(file, state))
        map->georeferenced = state.rfind("ungeoreferenced", 0) != 0;
    return &map->base;
}

extern "C" __attribute__((visibility("default"))) void CloseMap(RasterPluginMap* map) {
    delete Self(map);
}
