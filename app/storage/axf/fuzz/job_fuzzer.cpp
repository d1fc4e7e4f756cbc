// The fuzz input is the database file of an AXF job. A job that opens is read whole through its
// storages: the catalog's layers, each layer's fields with their types, widths, ranges and
// coded-value domains, its features with their geometry and their attribute values. Then every
// layer's first and last features are stored again with the values just read, the job closed and
// opened again: it must read exactly as before. A store the storage refuses changes nothing, so
// the second reading is the same either way. A file SQLite finds damaged is only read.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/map/line.h"
#include "app/storage/axf/axf_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/axf/statement.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

namespace {

using SqlCompact::Storage;

const wchar_t kJob[] = L"\\My Documents\\job.axf";
constexpr int kFeaturesRead = 64;

// The exact bytes of a value, so that two readings compare bit for bit.
template <class T> void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::wstring& text) {
    Put(out, text.size());
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

void PutPoint(std::string& out, const MapPoint& point) {
    Put(out, point.x);
    Put(out, point.y);
    Put(out, point.z);
}

// A value as the field's type reads it. A text ends at its terminator: a column's text may hold
// a NUL, and what follows it is no part of the value anyone sees or stores. A number is stored as
// a literal of 15 digits behind the point: it reads again as the same literal.
void PutValue(std::string& out, int type, const AttributeValue& value) {
    switch (type) {
    case kFieldText:
        PutText(out, value.text);
        break;
    case kFieldNumeric: {
        SqlCompact::Statement literal(L"?");
        literal.BindDouble(value.number);
        PutText(out, literal.GetSql());
        break;
    }
    case kFieldLogical:
        Put(out, value.logical);
        break;
    case kFieldDate:
        Put(out, value.date);
        break;
    case kFieldDateTime:
        Put(out, value.dateTime);
        break;
    case kFieldTime:
        Put(out, value.time);
        break;
    default:
        break;
    }
}

Storage& StorageOf(SqlCompact::Map& job, int layer) {
    return static_cast<SqlCompact::Layer*>(job.GetVectorLayer(layer))->GetAxfStorage();
}

void ReadFields(Storage& storage, std::string& out) {
    Put(out, storage.GetFieldCount());
    for (int k = 0; k < storage.GetFieldCount(); ++k) {
        const SqlCompact::FieldInfo& field = storage.Fields()[static_cast<size_t>(k)];
        PutText(out, field.name);
        PutText(out, field.domain);
        PutText(out, field.codes);
        Put(out, field.type);
        Put(out, storage.GetFieldWidth(k));
        Put(out, storage.GetFieldDecimals(k));
        Put(out, storage.IsFieldRequired(k));
        double minimum = 0, maximum = 0;
        storage.GetFieldRange(k, minimum, maximum);
        Put(out, minimum);
        Put(out, maximum);
        std::vector<std::wstring> descriptions;
        Put(out, storage.GetDomainValues(k, descriptions));
        for (const std::wstring& description : descriptions)
            PutText(out, description);
    }
}

void ReadFeature(Storage& storage, int feature, std::string& out) {
    const SqlCompact::FeatureRow& row = storage.Features()[static_cast<size_t>(feature)];
    // The status is left out: storing a feature from elsewhere marks it changed.
    Put(out, row.key);
    Put(out, row.objectid);
    if (storage.GetGeometryType() == kGeometryPoint) {
        MapPoint point{};
        Put(out, storage.GetPoint(feature, point));
        PutPoint(out, point);
    } else if (storage.GetGeometryType() != kGeometryNone) {
        std::unique_ptr<Line> line = storage.NewLine();
        const int read = storage.GetLine(feature, *line);
        Put(out, read);
        if (read)
            for (int i = 0; i < line->GetPointCount(); ++i) {
                MapPoint vertex{};
                line->GetPoint(i, vertex);
                PutPoint(out, vertex);
            }
    }
    AttributeValues values{};
    Put(out, storage.ReadAttributes(feature, values, nullptr));
    for (int k = 0; k < storage.GetFieldCount(); ++k)
        PutValue(out, storage.GetFieldType(k), values[k]);
}

// Everything the job reads, in one string; empty when it does not open.
std::string ReadJob() {
    SqlCompact::Map job(kJob);
    if (job.Open(kJob) != 1)
        return {};
    std::string out = "open";
    PutText(out, job.GetCoordinateSystem());
    Put(out, job.GetVectorLayerCount());
    for (int i = 0; i < job.GetVectorLayerCount(); ++i) {
        Storage& storage = StorageOf(job, i);
        PutText(out, storage.GetFeatureTableName());
        PutText(out, storage.GetCoordinateSystem());
        Put(out, storage.GetGeometryType());
        Put(out, storage.GetFeatureCount());
        double extent[4];
        storage.GetExtent(extent);
        out.append(reinterpret_cast<const char*>(extent), sizeof extent);
        ReadFields(storage, out);
        for (int f = 0; f < storage.GetFeatureCount() && f < kFeaturesRead; ++f)
            ReadFeature(storage, f, out);
    }
    return out;
}

// Stores the first and the last feature of every layer with the values they read.
void StoreAgain() {
    SqlCompact::Map job(kJob);
    if (job.Open(kJob) != 1)
        return;
    for (int i = 0; i < job.GetVectorLayerCount(); ++i) {
        Storage& storage = StorageOf(job, i);
        const int count = storage.GetFeatureCount();
        for (const int feature : {0, count - 1}) {
            AttributeValues values{};
            if (feature >= 0 && storage.ReadAttributes(feature, values, nullptr) == 1)
                storage.WriteAttributes(feature, values);
        }
    }
}

// Whether SQLite finds the file whole. In a file it finds damaged, any write may lose rows that
// read before: there the storage has only to read without crashing.
bool Undamaged(const std::string& host) {
    sqlite3* db = nullptr;
    bool whole = false;
    if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        whole = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                sqlite3_step(check) == SQLITE_ROW &&
                std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string host =
        fuzz_support::WriteDeviceFile(kJob, std::string_view(reinterpret_cast<const char*>(data), size));
    // A journal left by an earlier input would be rolled into this one.
    std::error_code ignored;
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(host + suffix, ignored);
    const std::string before = ReadJob();
    if (before.empty() || !Undamaged(host))
        return 0;
    StoreAgain();
    fuzz_support::Check(ReadJob() == before);
    return 0;
}
