// The layer a map shows for an ".osm" file: it reads the file on a worker thread while the program
// goes on working, then shows the loaded Osm::Map with all its rule layers and presents the tags
// of the feature last hit through its own storage.
//
// States: idle (made) -> loading (StartLoading started the thread; busy) -> loaded (the map was
// handed over; not busy) or failed (the thread ended without a map: not busy, shows nothing). A
// coordinate system set before the handover waits as pending and is applied at the first use of
// the map (under the wait cursor); one set afterwards is applied at once.
//
// Threads: the user-interface thread calls every layer and storage operation, the loader thread
// runs ThreadHandler::Run. The map being filled belongs to the loader alone until the handover,
// which takes the map lock, releases it, then takes the state lock: the two locks are never held
// together. Every use of the loaded map holds the map lock throughout, so a handover waits for it.
// Destroying the layer stops the reader at its next read and waits for the thread before anything
// is freed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/map/vector_layer.h"
#include "app/receiver/win_thread.h"
#include "app/storage/osm/osm_map.h"
#include "app/storage/osm/osm_reader.h"

namespace Osm {

// The storage of the loading layer: one feature, the feature last hit in the loaded map, whose
// tags are its fields. The feature index it is asked about is not used.
class StorageImitation : public VectorStorage {
public:
    // The feature hit (layer of the loaded map and index), or none (null, -1).
    void SetHit(Layer* layer, int feature);
    Layer* HitLayer() const { return hitLayer_; }
    int HitFeature() const { return hitFeature_; }

    const std::wstring& GetFileName() override;
    int Create(int, int) override { return 0; } // read-only
    int Open() override { return 0; }           // opened by loading, not by the storage
    int Commit() override { return 1; }
    int GetGeometryType() override { return kGeometryNone; }
    int HasZ() override { return 1; }
    void GetExtent(double[4]) override {}
    int GetFeatureCount() override { return 0; }
    int GetPoint(int, MapPoint&) override { return 0; }
    int SetPoint(int, const MapPoint&) override { return 0; }
    int GetLine(int, ::Line&) override { return 0; }
    int DeleteFeature(int) override { return 0; }
    std::unique_ptr<::Line> NewLine() override { return nullptr; }
    int AddPoint(const MapPoint&, const AttributeValue*, const GpsData*) override { return 0; }
    int AddLine(::Line&, const AttributeValue*) override { return 0; }
    // The hit feature's tag count; 0 without a hit.
    int GetFieldCount() override;
    int GetFieldType(int field) override;
    // The key of the hit feature's tag `field`; the buffer untouched without a hit.
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override;
    int AddField(int, const wchar_t*, int, int) override { return 0; }
    int GetFieldWidth(int) override { return 0; }
    void GetFieldRange(int, double&, double&) override {}
    int GetFieldDecimals(int) override { return 0; }
    // The hit feature's tag values; 0 without a hit.
    int ReadAttributes(int feature, AttributeValue* values, GpsData* data) override;
    int WriteAttributes(int, const AttributeValue*) override { return 0; }

private:
    Layer* hitLayer_ = nullptr; // of the loaded map, not owned
    int hitFeature_ = -1;
};

class LayerImitation : public VectorLayer {
public:
    explicit LayerImitation(const std::wstring& path);
    // Stops a running load (wait cursor, RequestStop, wait without limit), then frees the map,
    // which writes the rules file.
    ~LayerImitation() override;

    // Starts loading the file in the system of the job the main window shows (CsvToken's current
    // job system; WGS 84 without a job or job system); 0 when the file does not open, and no
    // thread is started then. The map and its reader are made here, on the calling thread (the
    // rules file is read now). A map loaded before goes, and with it the hit into it.
    int StartLoading();

    std::wstring GetName() override { return title_; }
    std::wstring GetFileName() override { return path_; }
    int GetKind() override { return kVector; }
    std::wstring GetCoordinateSystem() override { return {}; }
    // Applies the system to the loaded map, or keeps it pending until there is one; 1.
    int SetCoordinateSystem(const std::wstring& wkt) override;
    // Draws the loaded map (after applying a pending system) under the map lock; without a map
    // nothing. 0 only when that drawing was interrupted.
    int Draw(gdi::DeviceContext& dc, const gdi::Rect& client, double scale, double centreX, double centreY) override;
    // Hit-tests the loaded map at the point's screen position and keeps what was hit (or none)
    // for the storage: 0, the one feature of this layer, when something was hit, else -1.
    int HitTest(const MapPoint& point) override;
    // Highlights the feature last hit, if any, as its own layer draws it; `feature` is not used.
    void DrawFeature(gdi::DeviceContext& dc, int feature) override;
    VectorStorage* GetStorage() override { return &storage_; }
    std::unique_ptr<::Line> NewLine() override { return nullptr; }
    // 1 while the thread runs and the map is not handed over.
    int IsBusy() override;

    // Calls `use` on the loaded map under the map lock, after applying a pending system; false,
    // without calling it, while there is no map.
    bool UseMap(const std::function<void(Map&)>& use);
    StorageImitation& Imitation() { return storage_; }

private:
    class ThreadHandler;
    void HandOver(std::unique_ptr<Map> map);
    void StopLoading();

    std::unique_ptr<WinThread> thread_;
    std::unique_ptr<ThreadHandler> handler_;
    CriticalSection mapLock_;   // the map, the pending system and every use of the map
    CriticalSection stateLock_; // the loading flag
    bool loading_ = false;
    std::unique_ptr<Map> map_;
    std::wstring pending_;
    std::wstring title_;
    std::wstring path_;
    StorageImitation storage_;
};

} // namespace Osm
