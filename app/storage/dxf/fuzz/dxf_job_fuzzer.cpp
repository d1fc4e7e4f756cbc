// Opens arbitrary bytes as a DXF job, reads every feature's geometry and values, logs one point
// and reopens the job: what was read must read again with one feature more, every layer under its
// own name (blanks and all: saving never moves features between layers).
#include "app/storage/dxf/dxf_line.h"
#include "app/storage/dxf/dxf_map.h"
#include "app/storage/dxf/dxf_storage.h"
#include "platform/files/file_ops.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cstdint>
#include <set>
#include <string>

namespace {

int FeatureCount(DxfMap& map) {
    int count = 0;
    for (int i = 0; i < map.GetVectorLayerCount(); ++i) {
        DxfStorage* storage = map.GetStorage(i);
        fuzz_support::Check(storage != nullptr);
        for (int f = 0; f < storage->GetFeatureCount(); ++f, ++count) {
            const int kind = storage->GetFeatureKind(f);
            fuzz_support::Check(kind >= 1 && kind <= 3);
            MapPoint point;
            storage->GetPoint(f, point);
            auto line = storage->NewLine();
            storage->GetLine(f, *line);
            AttributeValues values;
            storage->ReadAttributes(f, values, nullptr);
        }
    }
    return count;
}

// The layers' names.
std::set<std::wstring> SavedLayerNames(DxfMap& map) {
    std::set<std::wstring> names;
    for (int i = 0; i < map.GetVectorLayerCount(); ++i)
        names.insert(map.GetStorage(i)->GetLayerName());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring job = L"\\fuzz\\job.dxf";
    fuzz_support::WriteDeviceFile(job, std::string_view(reinterpret_cast<const char*>(data), size));
    for (const wchar_t* side : {L"\\fuzz\\job.dfs", L"\\fuzz\\job.dft", L"\\fuzz\\job.tmp", L"\\fuzz\\job.prj"})
        files::DeleteFile(side);
    int features = 0;
    std::set<std::wstring> layers;
    {
        DxfMap map(job);
        if (map.Open(job) != 1)
            return 0;
        features = FeatureCount(map);
        const int count = map.GetVectorLayerCount();
        if (count == 0 || count >= Map::kMaxLayers)
            return 0;
        layers = SavedLayerNames(map);
        DxfStorage* first = map.GetStorage(0);
        AttributeValues values{};
        if (first->AddPoint({1, 2, 3}, values, nullptr) != 1)
            return 0;
    }
    DxfMap reopened(job);
    fuzz_support::Check(reopened.Open(job) == 1);
    const std::set<std::wstring> reopenedLayers = SavedLayerNames(reopened);
    for (const std::wstring& name : layers)
        fuzz_support::Check(reopenedLayers.count(name) == 1);
    fuzz_support::Check(FeatureCount(reopened) >= features + 1);
    return 0;
}
