// The readers of the map model's own files: the first byte picks the reader, the rest is the
// file: 0 a ".map" file, 1 a ".drw" display-settings file, 2 a ".mnd" mandatory-fields file, 3 a
// ".mnu" pick list, 5 a ".val" values file, any other a ".log" recovery file. What a reader takes
// from a file is written by the matching writer and read again: the same map, settings, fields,
// items or line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/map/map_file.h"
#include "app/map/menu_attribute.h"
#include "app/map/recovery_values.h"
#include "app/map/tests/fake_layer.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "tests/support/fuzz_check.h"

namespace {

using fuzz_support::Check;

// Makes a fresh temporary folder and sets it as the device root, so that the device paths below
// land there and parallel fuzzing processes do not share files. The root must be set before
// CreateFolders, which takes a device path.
bool PrepareRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltra-map-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    return files::SetDeviceRoot(pattern) && files::CreateFolders(L"\\My Documents");
}

// The coordinate system and the layer files a map file opened to.
std::vector<std::wstring> MapContent(MapFile& map) {
    std::vector<std::wstring> content{map.GetCoordinateSystem()};
    for (int i = 0; i < map.GetLayerCount(); ++i)
        content.push_back(map.GetLayer(i)->GetFileName());
    return content;
}

// Turns the symbol name and seven numbers into one list of strings, so that a single == compares
// them all. A setting left out here would go unnoticed if its writer lost it.
std::vector<std::wstring> DisplaySettings(FakeLayer& layer) {
    std::vector<std::wstring> settings{layer.symbolName};
    for (int value : {layer.symbolIndex, layer.colorIndex, layer.penWidth, layer.penStyle, layer.fillPattern,
                      layer.labelField, layer.visibilityLimit})
        settings.push_back(std::to_wstring(value));
    return settings;
}

std::vector<std::wstring> Items(const MenuAttribute& menu) {
    std::vector<std::wstring> items;
    for (int i = 0; i < menu.GetCount(); ++i)
        items.push_back(menu.GetItem(i));
    return items;
}

// Sizes the vector from the point count, then lets GetPoint fill each slot. No Line::Guard is
// held, because the lines passed in are locals used by one thread.
std::vector<MapPoint> Points(MemoryLine& line) {
    std::vector<MapPoint> points(static_cast<size_t>(line.GetPointCount()));
    for (int i = 0; i < line.GetPointCount(); ++i)
        line.GetPoint(i, points[static_cast<size_t>(i)]);
    return points;
}

// Compares the points byte by byte, so a NaN taken from the file equals its own copy, which == on
// floating-point numbers would deny. The empty case keeps memcmp away from a null data pointer.
bool SamePoints(const std::vector<MapPoint>& a, const std::vector<MapPoint>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once, on the first input; if it fails, every input is skipped.
    static const bool ready = PrepareRoot();
    if (!ready || size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::wstring layer = L"\\My Documents\\layer.csv";
    // The remainder picks the case: byte 7 gives 1, the .drw reader, and byte 10 gives 4, which
    // falls to the recovery log.
    switch (data[0] % 6) {
    case 0: {
        files::WriteBinaryFile(L"\\My Documents\\job.map", bytes);
        MapFile map, again;
        if (!map.Open(L"\\My Documents\\job.map"))
            break;
        Check(map.Save(L"\\My Documents\\again.map") && again.Open(L"\\My Documents\\again.map"));
        Check(MapContent(again) == MapContent(map));
        break;
    }
    case 1:
    case 2: {
        files::WriteBinaryFile(data[0] % 6 == 1 ? L"\\My Documents\\layer.drw" : L"\\My Documents\\layer.mnd", bytes);
        FakeLayer fake(layer);
        const int loaded = fake.LoadDisplaySettings();
        fake.IsFieldMandatory(0);
        // Both files are deleted before saving, so that `again` reads what the writers produced
        // and not the input. Display settings are saved only if they had loaded; otherwise the
        // second load must report the same 0.
        files::DeleteFile(L"\\My Documents\\layer.drw");
        files::DeleteFile(L"\\My Documents\\layer.mnd");
        Check(fake.SaveMandatoryFields() && (!loaded || fake.SaveDisplaySettings()));
        FakeLayer again(layer);
        Check(again.LoadDisplaySettings() == loaded);
        Check(again.MandatoryFields() == fake.MandatoryFields());
        Check(DisplaySettings(again) == DisplaySettings(fake));
        break;
    }
    case 3: {
        files::WriteBinaryFile(L"\\My Documents\\layerType.mnu", bytes);
        FileMenuAttribute menu(layer, L"Type");
        if (!menu.Load())
            break;
        Check(menu.Save());
        FileMenuAttribute again(layer, L"Type");
        Check(again.Load() && Items(again) == Items(menu));
        // Comes last, so that cutting the items cannot disturb the comparison above.
        menu.TruncateItems(30);
        break;
    }
    case 5: {
        files::WriteBinaryFile(layer + L".val", bytes);
        const int types[] = {0, 1, 2, 3, 4, 5, 0};
        AttributeValues values{};
        // Only the reader runs here, over one slot of each type from 0 to 5 and a second one of
        // type 0.
        LoadRecoveryValues(layer, types, static_cast<int>(std::size(types)), values);
        break;
    }
    default: {
        files::WriteBinaryFile(layer + L".log", bytes);
        MemoryLine line;
        if (!line.LoadRecoveryLog(layer))
            break;
        Check(line.SaveRecoveryLog(layer));
        MemoryLine again;
        Check(again.LoadRecoveryLog(layer) && SamePoints(Points(again), Points(line)));
        break;
    }
    }
    return 0;
}
