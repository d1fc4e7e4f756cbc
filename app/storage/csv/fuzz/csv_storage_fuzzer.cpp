// Opens arbitrary bytes as a CSV file with both storage kinds (the first byte picks the kind), reads
// every record's attributes (with the GPS data for a survey job), then deletes the first record and
// reopens the result, so the loaders, the record readers and the rewrite all see the input.
#include "app/storage/csv/csv_gis_storage.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/files/device_root.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::string& Root() {
    static const std::string root = [] {
        char pattern[] = "/tmp/veltra-csv-fuzz-XXXXXX";
        const std::string path = ::mkdtemp(pattern);
        files::SetDeviceRoot(path);
        return path;
    }();
    return root;
}

std::unique_ptr<CsvStorage> Make(bool survey, const std::wstring& path) {
    if (survey)
        return std::make_unique<SurveyStorage>(path);
    return std::make_unique<CsvGisStorage>(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool survey = (data[0] & 1) != 0;
    {
        std::ofstream out(Root() + "/input.csv", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    std::remove((Root() + "/input.tmp").c_str());
    const std::wstring path = L"\\input.csv";
    {
        std::unique_ptr<CsvStorage> storage = Make(survey, path);
        if (!storage->Open())
            return 0;
        AttributeValues values{};
        GpsData gps;
        for (int i = 0; i < storage->GetFeatureCount(); ++i) {
            MapPoint point;
            storage->GetPoint(i, point);
            storage->ReadAttributes(i, values, &gps);
        }
        double extent[4];
        storage->GetExtent(extent);
        storage->DeleteFeature(0);
    }
    std::unique_ptr<CsvStorage> reopened = Make(survey, path);
    if (reopened->Open()) {
        AttributeValues values{};
        for (int i = 0; i < reopened->GetFeatureCount(); ++i)
            reopened->ReadAttributes(i, values, nullptr);
    }
    return 0;
}
