#include "tools/layertool/storage_kinds.h"

#include "app/storage/csv/csv_gis_storage.h"
#include "app/storage/csv/survey_storage.h"
#include "app/storage/shape/shape_storage.h"

#include <cwctype>

namespace {

template <typename T> std::unique_ptr<VectorStorage> Make(const std::wstring& path) {
    return std::make_unique<T>(path);
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* suffix) {
    const std::wstring end(suffix);
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[text.size() - end.size() + i])) !=
            std::towlower(static_cast<wint_t>(end[i])))
            return false;
    return true;
}

} // namespace

const std::vector<StorageKind>& StorageKinds() {
    static const std::vector<StorageKind> kinds = {
        {"survey", L".csv", Make<SurveyStorage>},
        {"csv", L".csv", Make<CsvGisStorage>},
        {"shape", L".shp", Make<ShapeStorage>},
    };
    return kinds;
}

const StorageKind* FindStorageKind(const std::string& name) {
    for (const StorageKind& kind : StorageKinds())
        if (name == kind.name)
            return &kind;
    return nullptr;
}

std::unique_ptr<VectorStorage> OpenStorageForFile(const std::wstring& devicePath, std::string& kind) {
    for (const StorageKind& candidate : StorageKinds()) {
        if (!EndsWithNoCase(devicePath, candidate.extension))
            continue;
        std::unique_ptr<VectorStorage> storage = candidate.make(devicePath);
        if (storage->Open()) {
            kind = candidate.name;
            return storage;
        }
    }
    return nullptr;
}
