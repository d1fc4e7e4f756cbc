// A CSV layer made from the input, drawn and hit-tested through a map at a scale, centre and
// rotation taken from the input: byte 0 the scale index (and bit 7 a geographic job), bytes 1 to 16
// the centre as two doubles, bytes 17 and 18 the rotation in tenths of a degree, the rest the file.
// A feature the hit test answers is one of the layer's, and its point lies under the tapped pixel
// within the point tolerance (a few pixels; 32 covers any screen's and the rotation's share).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/map/csv_layer.h"
#include "app/map/map_file.h"
#include "app/map/symbols.h"
#include "app/map/view_transform.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "tests/support/fuzz_check.h"

#include <QGuiApplication>

// Fontconfig and Qt keep their font caches until the process ends; the fuzz runner's leak check
// at exit is not about them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libQt6Gui.so\nleak:libQt6Core.so\n";
}

namespace {

bool Prepare() {
    // Drawing measures text with the application's fonts: an offscreen application must exist.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "veltra_map_draw_fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
    std::string pattern = (std::filesystem::temp_directory_path() / "veltra-draw-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    TheSymbols.Load(gdi::Bitmap(32, 16, gdi::Rgb(0, 0, 0)), 16);
    return files::SetDeviceRoot(pattern) && files::CreateFolders(L"\\My Documents");
}

constexpr double kScales[20] = {1e-7, 2e-7, 5e-7,  1e-6,  2e-6,  5e-6, 1e-5, 2e-5, 5e-5, 1e-4,
                                2e-4, 5e-4, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,  0.2};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Prepare();
    if (!ready || size < 19)
        return 0;
    const double scale = kScales[(data[0] & 0x7F) % 20];
    JobIsGeographic = (data[0] & 0x80) != 0;
    double cx, cy;
    std::memcpy(&cx, data + 1, 8);
    std::memcpy(&cy, data + 9, 8);
    int16_t tenths;
    std::memcpy(&tenths, data + 17, 2);
    const std::wstring path = L"\\My Documents\\layer.csv";
    files::WriteBinaryFile(path, std::string(reinterpret_cast<const char*>(data) + 19, size - 19));
    MapFile map;
    auto* layer = new CsvLayer(path);
    if (!layer->Storage().Open()) {
        delete layer;
        return 0;
    }
    layer->labelField = 0;
    map.AddLayer(layer);
    gdi::MemoryContext dc(120, 160);
    const gdi::Rect client{0, 0, 120, 160};
    map.DrawWithView(dc, client, scale, cx, cy, tenths / 10.0);
    int feature = -1;
    for (const gdi::Point p : {gdi::Point{60, 80}, gdi::Point{0, 0}, gdi::Point{119, 159}}) {
        if (map.HitTest(p, feature) == nullptr)
            continue;
        fuzz_support::Check(0 <= feature && feature < layer->GetStorage()->GetFeatureCount());
        MapPoint q;
        fuzz_support::Check(layer->GetStorage()->GetPoint(feature, q) == 1);
        int sx = 0, sy = 0;
        MapToScreenXY(q.x, q.y, sx, sy);
        fuzz_support::Check(std::abs(sx - p.x) <= 32 && std::abs(sy - p.y) <= 32);
    }
    if (layer->GetStorage()->GetFeatureCount() > 0)
        layer->DrawFeature(dc, 0);
    return 0;
}
