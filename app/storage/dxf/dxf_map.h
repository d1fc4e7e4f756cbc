// A DXF job: one DXF drawing whose DXF layers are the job's vector layers (DxfLayer), with side
// files beside it, all named from the job path's base (the path up to the last '.' of its file
// name): the working copy ".tmp", the coordinate system ".prj" (the WKT on one line, ANSI), and the
// attribute schema ".dfs" with its temporary ".dft" (the layers and their field names, XML in the
// ANSI code page without a declaration).
//
// Every change a storage makes rewrites the whole drawing at once: it is written to the working
// copy, flushed to disk and renamed over the job file, so the job file is always a complete
// drawing. The drawing never uses a memory pool. The map is the Dxf::Model of its storages and
// holds one lock over the drawing and all storages.
#pragma once

#include "app/map/map.h"
#include "app/storage/dxf/dxf_drawing_service.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DxfModel;
class DxfStorage;

class DxfMap : public Dxf::Model, public Map {
public:
    // Points in a save at which a test may stop the process.
    enum SaveStage { kDrawingWritten, kDrawingFlushed, kDrawingRenamed, kSchemaWritten, kSchemaFlushed };
    using SaveHook = void (*)(SaveStage stage);
    // A test seam: called at every stage of every save; null (the default) for none.
    static void SetSaveHook(SaveHook hook);
    static void RunSaveHook(SaveStage stage);

    explicit DxfMap(const std::wstring& jobPath);
    // Writes the schema, the drawing and the projection once more when the job was opened or saved.
    ~DxfMap() override;

    int Open(const std::wstring& path) override;
    int Save(const std::wstring& path) override;
    // `path` is a layer name here. Null for a name already open, an empty name, or beyond 60.
    MapLayer* OpenLayer(const std::wstring& path, bool create, int geometryKind, int hasZ, bool add) override;
    // A layer of the drawing: its name.
    std::wstring NewLayerLocation(const std::wstring&, const std::wstring& title) override { return title; }
    int SetCoordinateSystem(const std::wstring& wkt) override;
    // Copies every vector layer, empty, with its fields and display settings, into `target`.
    int SaveAs(const std::wstring& newPath, Map& target, bool ownFolder) override;

    const std::wstring& GetFilePath() override { return jobPath_; }
    const wchar_t* GetCoordinateSystem() override { return Map::GetCoordinateSystem(); }
    DxfMemoryPool* GetMemoryPool() override { return nullptr; }
    int SaveDrawing() override;
    DxfEntity* CreateEntity(const char* typeName, const char* layerName) override;
    DxfInsertEntity* CreateInsert(const char* layerName, const char* blockName) override;
    void FreeEntity(DxfEntity* entity) override;
    int AddEntities(DxfEntity* entity, DxfEntity* companion) override;
    int RemoveEntities(DxfEntity** entity, DxfEntity** companion) override;
    void RescaleAttributes() override;
    std::recursive_mutex& DrawingLock() override { return lock_; }

    // The schema: written through ".dft", read with the layers it names opened first.
    int WriteSchema();
    int ReadSchema();

    DxfModel* GetDrawing() { return drawing_.get(); }
    const std::wstring& GetWorkingCopyPath() const { return workingCopy_; }
    const std::wstring& GetProjectionPath() const { return projection_; }
    const std::wstring& GetSchemaPath() const { return schema_; }
    const std::wstring& GetTemporarySchemaPath() const { return temporarySchema_; }
    // The storage of the vector layer at `index`, or null for a layer of another class.
    DxfStorage* GetStorage(int index);

    // The side files from the job path; 0 for a path whose file name has no '.'.
    int SetPaths(const std::wstring& path);
    // Gives a drawing the sections a job needs: HEADER first (with $ACADVER and $HANDSEED), then
    // BLOCKS and ENTITIES at the end, each only when missing.
    static int EnsureSections(DxfModel& drawing);

private:
    void RecoverWorkingCopy();
    int BuildLayers();
    int WriteProjection();
    DxfStorage* FindStorage(const std::wstring& name);

    std::recursive_mutex lock_;
    std::unique_ptr<DxfModel> drawing_;
    bool saved_ = false;
    std::wstring jobPath_;
    std::wstring workingCopy_;
    std::wstring projection_;
    std::wstring schema_;
    std::wstring temporarySchema_;
};
