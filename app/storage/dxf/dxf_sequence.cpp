/*
 * Reads runs of entities that end at a named marker. DxfReadSequence takes names from
 * DxfReadObjectName, then creates and reads one entity per name until the stop name appears. The
 * caller then uses DxfReadEndEntity for the marker's own groups. A depth counter per thread limits
 * how far these runs nest.
 */
#include "app/storage/dxf/dxf_sequence.h"

#include "app/storage/dxf/dxf_entity.h"
#include "app/storage/dxf/dxf_input.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxNesting = 16;
thread_local int t_depth = 0;

// Lowers the depth again on every way out of DxfReadSequence, including the failures.
struct DepthGuard {
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
};

} // namespace

const char* DxfReadObjectName(DxfInput& input, const char* message) {
    int code = -1;
    const char* name = nullptr;
    // The name is read only after a code of 0, so name stays null when another group is found.
    if (!input.ReadGroupCode(code) || code != 0 || (name = input.ReadString()) == nullptr) {
        std::fprintf(stderr, message, code);
        return nullptr;
    }
    return name;
}

int DxfReadSequence(DxfInput& input, DxfArray<DxfEntity*>& list, const char* stopName, DxfMemoryPool* pool) {
    DepthGuard depth;
    for (;;) {
        const char* name = DxfReadObjectName(input, "Error reading groupcode: %d\n");
        if (name == nullptr)
            return 0;
        if (std::strcmp(name, stopName) == 0)
            return 1;
        // At depth 16 only BLOCK and INSERT are refused, as they can open a further run; other
        // entities are still read.
        if (t_depth >= kMaxNesting && (std::strcmp(name, "BLOCK") == 0 || std::strcmp(name, "INSERT") == 0)) {
            std::fprintf(stderr, "entities nested too deeply: %s\n", name);
            return 0;
        }
        DxfEntity* entity = DxfEntity::Create(name, pool);
        if (entity == nullptr) {
            std::fprintf(stderr, "error creating entity: %s\n", name);
            return 0;
        }
        if (!entity->Read(input)) {
            // Asks the entity for its name because the text in name may not outlast the read.
            // Entities already in the list stay with the caller.
            std::fprintf(stderr, "error reading entity: %s.\n", entity->GetEntityName());
            DxfRelease(entity, pool);
            return 0;
        }
        list.Append(entity);
    }
}

DxfEntity* DxfReadEndEntity(DxfInput& input, const char* name, DxfMemoryPool* pool) {
    DxfEntity* entity = DxfEntity::Create(name, pool);
    if (entity != nullptr && !entity->Read(input)) {
        DxfRelease(entity, pool);
        return nullptr;
    }
    return entity;
}
