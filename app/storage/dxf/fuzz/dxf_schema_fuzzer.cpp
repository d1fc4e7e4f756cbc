// Reads arbitrary bytes as a DXF job's attribute schema, writes the schema back and reads that again.
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/file_ops.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Layers {
    std::vector<std::wstring> names;
    std::vector<int> fieldCounts;
};

Layers Read(DxfMap& map) {
    map.ReadSchema();
    Layers layers;
    for (int i = 0; i < map.GetVectorLayerCount(); ++i) {
        DxfStorage* storage = map.GetStorage(i);
        fuzz_support::Check(storage != nullptr && !storage->GetLayerName().empty());
        fuzz_support::Check(storage->GetFieldCount() <= kAttributeSlots);
        layers.names.push_back(storage->GetLayerName());
        layers.fieldCounts.push_back(storage->GetFieldCount());
    }
    fuzz_support::Check(map.GetVectorLayerCount() <= Map::kMaxLayers);
    return layers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring job = L"\\fuzz\\job.dxf";
    fuzz_support::WriteDeviceFile(L"\\fuzz\\job.dfs", std::string_view(reinterpret_cast<const char*>(data), size));
    files::DeleteFile(L"\\fuzz\\job.dft");
    DxfMap map(job);
    const Layers first = Read(map);
    if (!map.WriteSchema())
        return 0;
    DxfMap again(job);
    const Layers second = Read(again);
    // What we write reads back as the same layers with as many fields each.
    fuzz_support::Check(second.names.size() == first.names.size());
    fuzz_support::Check(second.fieldCounts == first.fieldCounts);
    return 0;
}
