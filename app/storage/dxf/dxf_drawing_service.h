// The drawing service a DXF layer storage works through: the job map that owns the drawing makes
// the storage's entities, puts them into the drawing, takes them out again and writes the drawing
// to the job file after every change. The storage never owns an entity that is in the drawing.
//
// All storages of a job share the one drawing, so they share its lock: each storage operation
// holds DrawingLock() for its whole run (recursive, so the service's own operations take it again).
#pragma once

#include <mutex>
#include <string>

class DxfEntity;
class DxfInsertEntity;
class DxfMemoryPool;

namespace Dxf {

class Model {
public:
    // The job path (device path).
    virtual const std::wstring& GetFilePath() = 0;
    // The job's coordinate system as WKT; empty when it has none.
    virtual const wchar_t* GetCoordinateSystem() = 0;
    // The pool to pass on to the library calls that take one; null for a job.
    virtual DxfMemoryPool* GetMemoryPool() = 0;
    // Writes the whole drawing to the job file; 1 or 0 (the job file then keeps its last content).
    virtual int SaveDrawing() = 0;
    // A new entity of the DXF type on the layer (made when missing) with a new handle, in no
    // section yet; null on failure.
    virtual DxfEntity* CreateEntity(const char* typeName, const char* layerName) = 0;
    // A new INSERT on the layer referring to the block (made, empty, when the drawing has none of
    // that name without regard to case), in no section yet; null on failure.
    virtual DxfInsertEntity* CreateInsert(const char* layerName, const char* blockName) = 0;
    // Deletes an entity that is in no section, with what it owns; null does nothing.
    virtual void FreeEntity(DxfEntity* entity) = 0;
    // Appends the companion (or null), then the entity, to the ENTITIES section and saves. On 0
    // neither is in the drawing and the caller still owns both.
    virtual int AddEntities(DxfEntity* entity, DxfEntity* companion) = 0;
    // Removes and deletes both entities (a null pointer counts as removed), nulling each pointer
    // as its entity is found; saves and answers the save's result when both are gone, else 0.
    virtual int RemoveEntities(DxfEntity** entity, DxfEntity** companion) = 0;
    // Gives every attribute text of the job the height that suits the job's extent; no save.
    virtual void RescaleAttributes() = 0;
    // The lock over the drawing and every storage of the job.
    virtual std::recursive_mutex& DrawingLock() = 0;

protected:
    // Nothing is deleted through this interface.
    ~Model() = default;
};

} // namespace Dxf
