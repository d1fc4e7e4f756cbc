/*
 * Opens a database as a job, builds one layer per geometry_columns row, and serves as the Model
 * through which those layers query. Open needs a working connection before it creates layers,
 * since a layer's storage runs queries through this map while it is being constructed. One
 * recursive lock guards the connection, and layers are closed before the connection is replaced.
 */
#include "app/storage/axf/axf_map.h"

#include "app/receiver/position/job_coord_system.h"
#include "app/storage/axf/axf_layer.h"
#include "platform/files/stale_temporaries.h"

namespace SqlCompact {

Map::Map(const std::wstring& path) : path_(path), connection_(std::make_unique<Connection>(path)) {}

Map::~Map() {
    // Layers hold storages that use the connection: they go first.
    CloseAll();
    std::lock_guard lock(lock_);
    connection_.reset();
}

int Map::Open(const std::wstring& path) {
    // The lock is recursive because the storages built below take it again and call back into
    // CreateQuery on this thread.
    std::lock_guard lock(lock_);
    CloseAll();
    connection_ = std::make_unique<Connection>(path);
    coordinateSystem_.clear();
    if (connection_->Open() != 1)
        return 0;
    std::unique_ptr<Query> catalog = connection_->CreateQuery(L"select * from geometry_columns");
    // A database without the catalog is no AXF job.
    if (!catalog || catalog->GetRowBinder() == nullptr)
        return 0;
    while (catalog->Next() == 1) {
        auto layer = std::make_unique<Layer>(*catalog->GetRowBinder(), *this);
        Layer* added = layer.get();
        // The unique_ptr owns the layer until AddLayer accepts it; on refusal the layer is deleted
        // and Open gives up. After release the layer belongs to the map.
        if (AddLayer(layer.get()) < 0)
            return 0;
        layer.release();
        // The first layer that yields a non-empty system sets it for the job; later layers no
        // longer change it.
        if (coordinateSystem_.empty()) {
            JobCoordSystem holder;
            holder.SetWkt(added->GetCoordinateSystem(), true);
            coordinateSystem_ = holder.GetWkt();
        }
        // Runs before LoadDisplaySettings, so that display files kept under an earlier name are
        // already copied to the current one.
        added->GetAxfStorage().AdoptEarlierSideFiles();
        // What a killed run left half-written of the layer's recovery and display files goes.
        files::SweepStaleTemporaries(added->GetAxfStorage().GetFileName());
        added->LoadDisplaySettings();
    }
    return 1;
}

int Map::Save(const std::wstring& path) {
    (void)path;
    std::lock_guard lock(lock_);
    return connection_ && connection_->IsOpen() ? 1 : 0;
}

MapLayer* Map::OpenLayer(const std::wstring& name, bool create, int geometryKind, int hasZ, bool add) {
    std::lock_guard lock(lock_);
    if (!connection_ || !connection_->IsOpen())
        return nullptr;
    auto layer = std::make_unique<Layer>(name, *this);
    if (create)
        layer->GetStorage()->Create(geometryKind, hasZ);
    if (add && AddLayer(layer.get()) >= 0)
        return layer.release();
    return layer.release();
}

int Map::RemoveLayer(int index) {
    (void)index;
    return 0;
}

int Map::SetCoordinateSystem(const std::wstring& wkt) {
    (void)wkt;
    return 0;
}

int Map::SaveAs(const std::wstring& newPath, ::Map& target, bool ownFolder) {
    (void)newPath, (void)target, (void)ownFolder;
    return 0;
}

std::unique_ptr<Query> Map::CreateQuery(const std::wstring& sql) {
    std::lock_guard lock(lock_);
    return connection_->CreateQuery(sql);
}

int Map::Execute(const std::wstring& sql) {
    std::lock_guard lock(lock_);
    return connection_->Execute(sql);
}

std::unique_ptr<Table> Map::OpenTable(const std::wstring& name) {
    std::lock_guard lock(lock_);
    return connection_->OpenTable(name);
}

} // namespace SqlCompact
