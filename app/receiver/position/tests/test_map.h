// A storage and a layer kept in memory, for the logging tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/map/tests/memory_line.h"
#include "app/map/vector_layer.h"
#include "app/map/vector_storage.h"

// One appended point with its own copies of the texts, so it outlives the caller's attribute
// values. AddPoint fills it by position: the member order must match the braces there.
struct StoredPoint {
    MapPoint point;
    std::wstring name;
    std::wstring description; // slot 1
    std::wstring third;       // slot 2
    GpsData data;
};

// Keeps appended points only; the logging never reads them back through the storage.
class MemoryStorage : public VectorStorage {
public:
    // The interface returns a reference, so the empty path has to live in a member. The layer's
    // file name is not passed on to here.
    const std::wstring& GetFileName() override { return path_; }
    int Create(int, int) override { return 1; }
    int Open() override { return 1; }
    int GetGeometryType() override { return kGeometryPoint; }
    void GetExtent(double extent[4]) override { std::fill(extent, extent + 4, 0.0); }
    int GetFeatureCount() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(stored.size());
    }
    // From here on 0 means nothing was read or changed, as it does for a refused AddPoint; the
    // output arguments stay as the caller left them.
    int GetPoint(int, MapPoint&) override { return 0; }
    int SetPoint(int, const MapPoint&) override { return 0; }
    int GetLine(int, Line&) override { return 0; }
    std::unique_ptr<Line> NewLine() override { return nullptr; }
    int AddLine(Line&, const AttributeValue*) override { return 0; }
    int GetFieldCount() override { return 0; }
    int GetFieldType(int) override { return kFieldNone; }
    // Ends the buffer at its first character so the caller reads an empty name; with a length of 0
    // there is no room even for that.
    wchar_t* GetFieldName(int, wchar_t* buffer, int length) override {
        if (length > 0)
            buffer[0] = L'\0';
        return buffer;
    }
    int AddField(int, const wchar_t*, int, int) override { return 0; }
    int GetFieldWidth(int) override { return 0; }
    void GetFieldRange(int, double&, double&) override {}
    int GetFieldDecimals(int) override { return 0; }
    int ReadAttributes(int, AttributeValue*, GpsData*) override { return 0; }
    int WriteAttributes(int, const AttributeValue*) override { return 0; }
    int AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!acceptPoints)
            return 0;
        // A null array gives three empty texts. Any other array must have at least three entries,
        // although GetFieldCount reports 0.
        auto slot = [&](int k) { return values != nullptr ? std::wstring(values[k].text) : std::wstring(); };
        stored.push_back({point, slot(0), slot(1), slot(2), data != nullptr ? *data : GpsData{}});
        return 1;
    }
    // A snapshot taken under the lock, for reading while another thread may still be appending;
    // reading the public vector directly takes no lock.
    std::vector<StoredPoint> Copy() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stored;
    }
    std::vector<StoredPoint> stored;
    // When false, AddPoint returns 0 and keeps nothing, as a storage that refuses points would.
    bool acceptPoints = true;

private:
    std::mutex mutex_;
    std::wstring path_;
};

class MemoryLayer : public VectorLayer {
public:
    explicit MemoryLayer(std::wstring fileName) : fileName_(std::move(fileName)) {}
    std::wstring GetName() override { return fileName_; }
    std::wstring GetFileName() override { return fileName_; }
    std::wstring GetCoordinateSystem() override { return {}; }
    // The storage is a member of the layer, so the pointer is valid as long as the layer is and
    // must not be deleted.
    VectorStorage* GetStorage() override { return &storage; }
    MemoryStorage storage;

private:
    std::wstring fileName_;
};
