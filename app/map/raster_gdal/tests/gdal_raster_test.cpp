// The GDAL raster plug-in against GDAL's own answers: the rasters and the peer outputs come from
// tests/data/make_rasters.sh (gdal-bin); gdalinfo also reads back a calibration we stored.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/map/raster_layer.h"
#include "app/map/raster_plugin.h"
#include "app/map/view_transform.h"
#include "app/receiver/position/job_coord_system.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/tests/temp_root.h"
#include "platform/text/code_page.h"

namespace {

const std::string kData = VELTRA_TEST_DATA;
constexpr uint32_t kMarker = 0x00123456;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Plugin {
public:
    Plugin() {
        handle_ = dlopen(VELTRA_GDAL_RASTER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (handle_ != nullptr) {
            open_ = reinterpret_cast<RasterOpenMapFunction>(dlsym(handle_, "OpenMap"));
            close_ = reinterpret_cast<RasterCloseMapFunction>(dlsym(handle_, "CloseMap"));
        }
    }
    ~Plugin() {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    bool Loaded() const { return open_ != nullptr && close_ != nullptr; }
    // The map of a file, closed with the returned holder.
    std::shared_ptr<RasterPluginMap> Open(const std::string& path) {
        RasterPluginMap* map = open_(path.c_str());
        return map == nullptr ? nullptr : std::shared_ptr<RasterPluginMap>(map, close_);
    }

private:
    void* handle_ = nullptr;
    RasterOpenMapFunction open_ = nullptr;
    RasterCloseMapFunction close_ = nullptr;
};

struct Target {
    Target(int w, int h) : pixels(static_cast<size_t>(w * h), kMarker), target{pixels.data(), w, h, w} {}
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * target.width + x)]; }
    std::vector<uint32_t> pixels;
    RasterPixelTarget target;
};

class GdalRaster : public files::testing::TempRoot {
protected:
    void SetUp() override {
        TempRoot::SetUp();
        ASSERT_TRUE(plugin_.Loaded());
    }
    // A copy of a data file in the test's device root (the calibration writes beside it).
    std::string Copy(const std::string& name) {
        const std::string to = Host(name);
        std::filesystem::copy_file(kData + "/" + name, to);
        return to;
    }
    Plugin plugin_;
};

TEST_F(GdalRaster, extent_and_system_are_gdals) {
    auto map = plugin_.Open(kData + "/utm.tif");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->functions->IsGeoreferenced(map.get()), 1);
    double e[4];
    map->functions->GetMapExtent(map.get(), e);
    // gdalinfo's corners: upper left and lower right.
    const std::string info = ReadFile(kData + "/utm_info.json");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"("upperLeft": \[([0-9.]+), ([0-9.]+)\])")));
    EXPECT_EQ(e[0], std::stod(m[1]));
    EXPECT_EQ(e[3], std::stod(m[2]));
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"("lowerRight": \[([0-9.]+), ([0-9.]+)\])")));
    EXPECT_EQ(e[1], std::stod(m[1]));
    EXPECT_EQ(e[2], std::stod(m[2]));
    double image[4];
    map->functions->GetImageExtent(map.get(), image);
    EXPECT_EQ((std::array<double, 4>{image[0], image[1], image[2], image[3]}), (std::array<double, 4>{0, 48, 0, 32}));

    // The system in its ".prj" form is the one projinfo gives for EPSG:32633.
    const std::string reported = map->functions->GetCoordinateSystem(map.get());
    JobCoordSystem job;
    ASSERT_TRUE(job.SetWkt(text::AnsiToWide(ReadFile(kData + "/utm_esri.prj")), true));
    EXPECT_TRUE(job.IsSameSystem(text::AnsiToWide(reported))) << reported;
}

TEST_F(GdalRaster, drawing_a_map_extent_equals_gdal_translate) {
    auto map = plugin_.Open(kData + "/utm.tif");
    ASSERT_NE(map, nullptr);
    // gdal_translate -projwin 500100 5099900 500300 5099800 -outsize 40 20 -r nearest
    Target t(50, 30);
    map->functions->DrawMapPart(map.get(), &t.target, 5, 5, 45, 25, 500100, 500300, 5099800, 5099900);
    const std::string expected = ReadFile(kData + "/utm_crop.rgb");
    ASSERT_EQ(expected.size(), 40u * 20u * 3u);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(expected.data()) + (y * 40 + x) * 3;
            const uint32_t want = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            differing += t.At(x + 5, y + 5) != want;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(t.At(4, 4), kMarker); // outside the rectangle
    EXPECT_EQ(t.At(45, 25), kMarker);
}

TEST_F(GdalRaster, transparent_and_no_data_pixels_leave_the_view) {
    struct Row {
        const char* file;
        int x, y;
        uint32_t expected;
    } rows[] = {
        {"palette.png", 2, 2, kMarker},       // entry 0: transparent
        {"palette.png", 10, 2, 0x00FF0000},   // entry 1: red
        {"palette.png", 26, 2, 0x000000FF},   // entry 3: blue
        {"nodata.tif", 3, 7, kMarker},        // left half: no data
        {"nodata.tif", 20, 7, 0x006B6B6B},    // 100 + row 7, grey
    };
    for (const Row& row : rows) {
        auto map = plugin_.Open(kData + "/" + row.file);
        ASSERT_NE(map, nullptr) << row.file;
        Target t(32, 32);
        map->functions->DrawMapPart(map.get(), &t.target, 0, 0, 32, 32, 0, 32, 0, 32);
        EXPECT_EQ(t.At(row.x, row.y), row.expected) << row.file << " " << row.x << "," << row.y;
    }
    // A world file places a PNG: 2 m pixels from the corner (1000, 2000).
    auto grey = plugin_.Open(kData + "/grey.png");
    ASSERT_NE(grey, nullptr);
    double e[4];
    grey->functions->GetMapExtent(grey.get(), e);
    EXPECT_EQ((std::array<double, 4>{e[0], e[1], e[2], e[3]}), (std::array<double, 4>{1000, 1080, 1940, 2000}));
    Target t(40, 30);
    grey->functions->DrawMapPart(grey.get(), &t.target, 0, 0, 40, 30, 1000, 1080, 1940, 2000);
    EXPECT_EQ(t.At(3, 2), 0x00141414u); // 3 * 6 + 2
}

TEST_F(GdalRaster, calibration_is_kept_where_gdal_reads_it) {
    const std::string path = Copy("plain.png");
    const std::string wkt = ReadFile(kData + "/utm_esri.prj");
    struct RefPoint {
        char id[20];
        int32_t column, row, padding;
        double x, y, z;
    };
    static_assert(sizeof(RefPoint) == 56);
    const RefPoint points[3] = {{"A1", 0, 0, 0, 500000, 5100000, 300},
                                {"B2", 20, 0, 0, 500200, 5100000, 301},
                                {"C3", 0, 10, 0, 500000, 5099900, 302}};
    {
        auto map = plugin_.Open(path);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->functions->IsGeoreferenced(map.get()), 0);
        EXPECT_EQ(map->functions->SetCalibration(map.get(), points, 3, wkt.c_str()), 1);
        EXPECT_EQ(map->functions->IsGeoreferenced(map.get()), 1);
        double e[4];
        map->functions->GetMapExtent(map.get(), e);
        EXPECT_NEAR(e[0], 500000, 1e-6);
        EXPECT_NEAR(e[1], 500200, 1e-6);
        EXPECT_NEAR(e[2], 5099900, 1e-6);
        EXPECT_NEAR(e[3], 5100000, 1e-6);
    }
    // gdalinfo lists our points by ID with their values.
    const std::string listing = Host("gdalinfo.txt");
    ASSERT_EQ(std::system(("gdalinfo '" + path + "' > '" + listing + "'").c_str()), 0);
    const std::string info = ReadFile(listing);
    EXPECT_NE(info.find("GCP[  0]: Id=A1"), std::string::npos) << info;
    EXPECT_NE(info.find("(20,0) -> (500200,5100000,301)"), std::string::npos) << info;
    EXPECT_NE(info.find("GCP[  2]: Id=C3"), std::string::npos) << info;

    auto reopened = plugin_.Open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->functions->IsGeoreferenced(reopened.get()), 1);
    ASSERT_EQ(reopened->functions->GetCalibrationPointCount(reopened.get()), 3);
    RefPoint back[3];
    std::vector<char> text(2048);
    EXPECT_EQ(reopened->functions->GetCalibration(reopened.get(), back, 3, text.data(), 2048), 1);
    EXPECT_EQ(std::string(text.data()), wkt); // the text as given
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(back[i].id, points[i].id);
        EXPECT_EQ(back[i].column, points[i].column);
        EXPECT_EQ(back[i].row, points[i].row);
        EXPECT_EQ(back[i].x, points[i].x);
        EXPECT_EQ(back[i].z, points[i].z);
    }
}

TEST_F(GdalRaster, refuses_what_it_cannot_serve) {
    EXPECT_EQ(plugin_.Open(kData + "/make_rasters.sh"), nullptr);
    EXPECT_EQ(plugin_.Open(Host("missing.tif")), nullptr);
    // A VRT names other files: no driver of the plug-in opens it, whatever its name.
    WriteHost("other.tif", "<VRTDataset rasterXSize=\"1\" rasterYSize=\"1\"></VRTDataset>");
    EXPECT_EQ(plugin_.Open(Host("other.tif")), nullptr);
    // 65,527 pixel-interleaved bands in strips of 24,922 pixels: 1.6 GB for one strip (a fuzzer's find).
    EXPECT_EQ(plugin_.Open(kData + "/many_bands.tif"), nullptr);
}

TEST_F(GdalRaster, layer_draws_the_raster_through_the_view) {
    // The plug-in beside the program under the extension's name, as the program finds it.
    std::string folder;
    ASSERT_TRUE(files::ToHostPath(files::ProgramFolder(), folder));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(VELTRA_GDAL_RASTER_PLUGIN, folder + "/libtif.so");
    Copy("utm.tif");
    RasterLayer layer(L"\\utm.tif");
    ASSERT_TRUE(layer.HasPluginMap());
    // 1 m per pixel... 10 m per pixel: a 48 x 32 view shows the whole raster at its own pixels.
    const gdi::DisplayMetrics saved = gdi::Display();
    gdi::SetDisplay({480, 640, 48.0, 64.0}); // 1e-4 m per pixel
    ResetScreenMetresPerPixel();
    const unsigned char oldGeographic = JobIsGeographic;
    JobIsGeographic = 0;
    gdi::MemoryContext dc(60, 40, gdi::Rgb(1, 2, 3));
    SetViewTransform(dc, {0, 0, 60, 40}, 1e-5, 500240, 5099840, 0); // 0.1 px per m
    EXPECT_EQ(layer.Draw(dc, {0, 0, 60, 40}, 1e-5, 500240, 5099840), 1);
    gdi::SetDisplay(saved);
    ResetScreenMetresPerPixel();
    JobIsGeographic = oldGeographic;
    // The raster spans x 6..54 and y 4..36 of the view; pixel (column, row) = (x - 6, y - 4).
    EXPECT_EQ(dc.GetPixel(5, 20), gdi::Rgb(1, 2, 3));
    const int column = 10, row = 7;
    EXPECT_EQ(dc.GetPixel(6 + column, 4 + row), gdi::Rgb(column * 5, row * 7, (column + row) * 3));
    EXPECT_EQ(dc.GetPixel(53, 35), gdi::Rgb(47 * 5 % 256, 31 * 7, (47 + 31) * 3));
    EXPECT_EQ(dc.GetPixel(54, 36), gdi::Rgb(1, 2, 3));
}

} // namespace
