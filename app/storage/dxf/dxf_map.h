// A DXF job: one DXF drawing whose DXF layers are the job's vector layers (DxfLayer), with side
// files beside it, all named from the job path's base (the path up to the last '.' of its file
// name, or all of it when the file name has none): the working copy ".tmp", the coordinate system ".prj" (the WKT on
// one line, ANSI), and the attribute schema ".dfs" with its temporary ".dft" (the layers and their field names, XML in
// the ANSI code page without a declaration).
//
// A change a storage makes is on disk when it returns: new entities are written after the last
// entity of the job file in place (DxfJobTail, with its crash record ".end"), other changes (and
// new entities that need a new layer or block, or a file whose end this writer did not make)
// rewrite the whole drawing: it is written to the working copy, flushed to disk and renamed over the job file. Either
// way the job file is always a complete drawing, or one the next open mends. The drawing never uses a memory pool. The
// map is the Dxf::Model of its storages and holds one lock over the drawing and all storages.
#pragma once

#include "app/map/map.h"
#include "app/storage/dxf/dxf_drawing_service.h"
#include "app/storage/dxf/dxf_job_tail.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DxfModel;
class DxfStorage;

class DxfMap : public Dxf::Model, public Map {
public:
    // Points in a save at which a test may stop the process, and one in an open (the drawing read,
    // its layers not built yet) at which a test may hold it.
    enum SaveStage {
        kDrawingWritten,
        kDrawingFlushed,
        kDrawingRenamed,
        kSchemaWritten,
        kSchemaFlushed,
        kTailRecorded,
        kTailWritten,
        kTailFlushed,
        kOpenRead
    };
    using SaveHook = void (*)(SaveStage stage);
    // A test seam: called at every stage of every save and open; null (the default) for none.
    static void SetSaveHook(SaveHook hook);
    static void RunSaveHook(SaveStage stage);

    explicit DxfMap(const std::wstring& jobPath);
    // Writes what changed and is not on disk yet (the schema, attribute heights, the projection)
    // when the job was opened or saved; an unchanged job is not written.
    ~DxfMap() override;

    int Open(const std::wstring& path) override;
    int Save(const std::wstring& path) override;
    // `path` is a layer name here. Null for a name already open, an empty name, or beyond 60; a layer
    // is created only under a name the job can store (DxfIsStorableName).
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

    // From now on nothing is written (Save only names the job) until WriteDeferred, which writes
    // the drawing, the schema and the projection once, each to a temporary renamed over its file;
    // a map destroyed before that leaves every file as it was. For copying a whole job at once.
    void DeferSaves();
    int WriteDeferred();

    // The schema: written through ".dft", read with the layers it names opened first.
    int WriteSchema();
    int ReadSchema();

    DxfModel* GetDrawing() { return drawing_.get(); }
    const std::wstring& GetWorkingCopyPath() const { return workingCopy_; }
    const std::wstring& GetProjectionPath() const { return projection_; }
    const std::wstring& GetSchemaPath() const { return schema_; }
    const std::wstring& GetTemporarySchemaPath() const { return temporarySchema_; }
    // The record of the appends to the job file while it is open (DxfJobTail).
    const std::wstring& GetTailRecordPath() const { return tailRecord_; }
    // The storage of the vector layer at `index`, or null for a layer of another class.
    DxfStorage* GetStorage(int index);

    // The side files from the job path: its base is the path without the extension of its file name.
    int SetPaths(const std::wstring& path);
    // Gives a drawing the sections a job needs: HEADER first (with $ACADVER and $HANDSEED), then
    // BLOCKS (before ENTITIES) and ENTITIES at the end, each only when missing.
    static int EnsureSections(DxfModel& drawing);

private:
    void RecoverWorkingCopy();
    int BuildLayers();
    // The schema file's content for the layers as they are.
    std::string SchemaBytes();
    int WriteProjection();
    DxfStorage* FindStorage(const std::wstring& name);
    // What follows the last entity in the file as this writer makes it; empty without ENTITIES.
    std::string EndBytes() const;
    int BlockCount() const;
    // The layers and blocks the job file holds, after a whole write or an open.
    void NoteStoredState();
    bool CanStoreAtEnd() const;
    // The whole drawing through the working copy.
    int WriteDrawing();

    std::recursive_mutex lock_;
    std::unique_ptr<DxfModel> drawing_;
    bool saved_ = false;
    std::wstring jobPath_;
    std::wstring workingCopy_;
    std::wstring projection_;
    std::wstring schema_;
    std::wstring temporarySchema_;
    std::wstring tailRecord_;
    DxfJobTail tail_;
    int storedLayers_ = -1;
    int storedBlocks_ = -1;
    // Changes only in memory (attribute heights), for the close.
    bool owed_ = false;
    bool deferred_ = false;
    // The schema as last read or written.
    std::string storedSchema_;
};
