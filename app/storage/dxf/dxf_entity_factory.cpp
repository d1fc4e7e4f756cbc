// The entity factory: DXF type names to entity classes.
#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_entity.h"
#include "app/storage/dxf/dxf_insert_entity.h"
#include "app/storage/dxf/dxf_lwpolyline_entity.h"
#include "app/storage/dxf/dxf_polyline_entity.h"
#include "app/storage/dxf/dxf_simple_entities.h"
#include "app/storage/dxf/dxf_spline_entity.h"
#include "app/storage/dxf/dxf_text_entity.h"

#include <cstring>

namespace {

// Passed with the pool at each placement new in this file, so known and unknown entities are laid
// out alike.
constexpr std::size_t kEntityAlignment = 4;

// Default-initialised: every member has its initialiser, and value-initialising zeroed each object first.
template <typename T> DxfEntity* Make(DxfMemoryPool* pool) {
    return new (pool, kEntityAlignment) T;
}

// Pairs an exact, case-sensitive type name with the function that builds its entity; a plain
// function pointer is enough because no maker captures anything.
struct Kind {
    const char* name;
    DxfEntity* (*make)(DxfMemoryPool* pool);
};

// BLOCK has its own lambda because its constructor takes the pool, which the default construction
// in Make cannot pass on.
const Kind kKinds[] = {
    {"3DFACE", Make<Dxf3DFaceEntity>},
    {"VERTEX", Make<DxfVertexEntity>},
    {"POLYLINE", Make<DxfPolylineEntity>},
    {"LINE", Make<DxfLineEntity>},
    {"TEXT", Make<DxfTextEntity>},
    {"INSERT", Make<DxfInsertEntity>},
    {"BLOCK", [](DxfMemoryPool* pool) -> DxfEntity* { return new (pool, kEntityAlignment) DxfBlockEntity(pool); }},
    {"SOLID", Make<DxfSolidEntity>},
    {"TRACE", Make<DxfTraceEntity>},
    {"POINT", Make<DxfPointEntity>},
    {"CIRCLE", Make<DxfCircleEntity>},
    {"LWPOLYLINE", Make<DxfLwPolylineEntity>},
    {"SPLINE", Make<DxfSplineEntity>},
    {"ELLIPSE", Make<DxfEllipseEntity>},
    {"ARC", Make<DxfArcEntity>},
};

} // namespace

// Scans the table for the name and falls back to DxfUnknownEntity, which keeps the name it was
// given. A null return means that no entity could be set up.
DxfEntity* DxfEntity::Create(const char* typeName, DxfMemoryPool* pool) {
    DxfEntity* entity = nullptr;
    for (const Kind& kind : kKinds) {
        if (std::strcmp(kind.name, typeName) == 0) {
            entity = kind.make(pool);
            break;
        }
    }
    if (entity == nullptr) {
        auto* unknown = new (pool, kEntityAlignment) DxfUnknownEntity();
        if (unknown != nullptr && !unknown->SetName(typeName, pool)) {
            // Without its name the entity could not stand for its type, so it goes back to the
            // pool before the null return.
            DxfRelease(unknown, pool);
            return nullptr;
        }
        entity = unknown;
    }
    // Done here, after both paths have joined, so that table entities and unknown ones learn their
    // pool in the same way.
    if (entity != nullptr)
        entity->SetOwnPool(pool);
    return entity;
}
