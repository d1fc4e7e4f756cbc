// The readers of the map model's own files: the first byte picks the reader, the rest is the
// file: 0 a ".map" file, 1 a ".drw" display-settings file, 2 a ".mnd" mandatory-fields file, 3 a
// ".mnu" pick list, 4 a ".log" recovery file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/map/map_file.h"
#include "app/map/menu_attribute.h"
#include "app/map/recovery_values.h"
#include "app/map/tests/fake_layer.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

bool PrepareRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltra-map-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    return files::SetDeviceRoot(pattern) && files::CreateFolders(L"\\My Documents");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = PrepareRoot();
    if (!ready || size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::wstring layer = L"\\My Documents\\layer.csv";
    switch (data[0] % 6) {
    case 0: {
        files::WriteBinaryFile(L"\\My Documents\\job.map", bytes);
        MapFile map;
        map.Open(L"\\My Documents\\job.map");
        break;
    }
    case 1:
    case 2: {
        files::WriteBinaryFile(data[0] % 6 == 1 ? L"\\My Documents\\layer.drw" : L"\\My Documents\\layer.mnd", bytes);
        FakeLayer fake(layer);
        fake.LoadDisplaySettings();
        fake.IsFieldMandatory(0);
        break;
    }
    case 3: {
        files::WriteBinaryFile(L"\\My Documents\\layerType.mnu", bytes);
        FileMenuAttribute menu(layer, L"Type");
        menu.Load();
        menu.TruncateItems(30);
        break;
    }
    case 5: {
        files::WriteBinaryFile(layer + L".val", bytes);
        const int types[] = {0, 1, 2, 3, 4, 5, 0};
        AttributeValues values{};
        LoadRecoveryValues(layer, types, static_cast<int>(std::size(types)), values);
        break;
    }
    default: {
        files::WriteBinaryFile(layer + L".log", bytes);
        MemoryLine line;
        line.LoadRecoveryLog(layer);
        break;
    }
    }
    return 0;
}
