// An AXF job: one database whose geometry_columns rows are the job's layers, in the catalog's
// order, the first layer's coordinate system the job's. The map is the model through which its
// storages reach the database and holds the one lock over it. Layers are neither added as files
// nor removed, the schema is never changed, and every change is written when it is made, so Save
// writes nothing.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "app/map/map.h"
#include "app/storage/axf/axf_model.h"
#include "app/storage/axf/connection.h"

namespace SqlCompact {

class Map : public Model, public ::Map {
public:
    explicit Map(const std::wstring& path);
    ~Map() override;

    // 1 with a layer for every catalog row; 0 for a file that does not open as a database, one
    // without a geometry_columns table, or a catalog of more than 60 tables.
    int Open(const std::wstring& path) override;
    // 1 while the database is open; nothing is written.
    int Save(const std::wstring& path) override;
    std::wstring GetFileName() override { return path_; }
    // A layer of the named table without features or fields; null when the database is not open.
    MapLayer* OpenLayer(const std::wstring& name, bool create, int geometryKind, int hasZ, bool add) override;
    // The schema is never changed: no table is added.
    std::wstring NewLayerLocation(const std::wstring&, const std::wstring&) override { return {}; }
    // Layers stay in an AXF job: 0, the layer kept.
    int RemoveLayer(int index) override;
    const wchar_t* GetCoordinateSystem() override { return coordinateSystem_.c_str(); }
    int SetCoordinateSystem(const std::wstring& wkt) override;
    int SaveAs(const std::wstring& newPath, ::Map& target, bool ownFolder) override;

    std::unique_ptr<Query> CreateQuery(const std::wstring& sql) override;
    int Execute(const std::wstring& sql) override;
    std::unique_ptr<Table> OpenTable(const std::wstring& name) override;
    const std::wstring& GetPath() override { return path_; }
    std::recursive_mutex& DatabaseLock() override { return lock_; }

private:
    std::recursive_mutex lock_;
    std::wstring path_;
    std::unique_ptr<Connection> connection_;
    std::wstring coordinateSystem_;
};

} // namespace SqlCompact
