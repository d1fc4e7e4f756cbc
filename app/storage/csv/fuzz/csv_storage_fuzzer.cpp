// Opens arbitrary bytes as a CSV file with both storage kinds (the first byte picks the kind), reads
// every record's point and attributes (with the GPS data for a survey job), then deletes the first
// record and reopens the result, so the loaders, the record readers and the rewrite all see the
// input. Every point lies within the storage's extent; the reopened file holds the other records,
// read as before, or all of them when the delete was refused.
#include "app/storage/csv/csv_gis_storage.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/files/device_root.h"
#include "tests/support/fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

using fuzz_support::Check;

// What one record reads, value by value, so that two readings compare exactly.
struct Record {
    int point = 0;
    double x = 0, y = 0, z = 0;
    int attributes = 0;
    std::vector<std::wstring> texts;
    std::vector<double> gps;
    bool operator==(const Record&) const = default;
};

std::vector<double> GpsValues(const GpsData& g) {
    return {g.latitude,
            g.longitude,
            g.altitude,
            g.deltaX,
            g.deltaY,
            g.deltaZ,
            double(g.satellites),
            g.pdop,
            double(g.status),
            double(g.glonass),
            g.hrms,
            g.vrms,
            double(g.year),
            double(g.month),
            double(g.day),
            double(g.hour),
            double(g.minute),
            double(g.second),
            double(g.millisecond),
            double(g.occupationTime),
            g.antennaHeight,
            double(g.antennaSlant),
            g.offsetDistance,
            g.offsetBearing};
}

bool Within(double value, double low, double high) {
    return !std::isfinite(value) || (low <= value && value <= high);
}

std::vector<Record> ReadAll(CsvStorage& storage, bool survey) {
    std::vector<Record> records;
    double extent[4];
    storage.GetExtent(extent);
    for (int i = 0; i < storage.GetFeatureCount(); ++i) {
        Record r;
        MapPoint point;
        r.point = storage.GetPoint(i, point);
        if (r.point) {
            r.x = point.x, r.y = point.y, r.z = point.z;
            Check(Within(point.x, extent[0], extent[2]) && Within(point.y, extent[1], extent[3]));
        }
        AttributeValues values{};
        GpsData gps;
        r.attributes = storage.ReadAttributes(i, values, survey ? &gps : nullptr);
        for (int k = 0; k < storage.GetFieldCount() && k < kAttributeSlots; ++k)
            r.texts.emplace_back(values[k].text);
        if (survey)
            r.gps = GpsValues(gps);
        records.push_back(std::move(r));
    }
    return records;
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
    std::vector<Record> before;
    int deleted = 0;
    {
        std::unique_ptr<CsvStorage> storage = Make(survey, path);
        if (!storage->Open())
            return 0;
        before = ReadAll(*storage, survey);
        deleted = storage->DeleteFeature(0);
    }
    std::unique_ptr<CsvStorage> reopened = Make(survey, path);
    Check(reopened->Open());
    std::vector<Record> after = ReadAll(*reopened, survey);
    // A delete beyond the records rewrites the file as it was.
    if (deleted && !before.empty())
        before.erase(before.begin());
    Check(after == before);
    return 0;
}
