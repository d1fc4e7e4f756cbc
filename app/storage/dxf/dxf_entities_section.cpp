/*
 * Reads, owns and writes the entities of the ENTITIES section and the blocks of the BLOCKS
 * section. Each Read loops over object names until ENDSEC, makes the object through the entity
 * factory, lets it read its own groups and appends it only when that succeeded. A failure ends the
 * read with 0, and what was appended before stays in the list for the destructor to release.
 */
#include "app/storage/dxf/dxf_entities_section.h"

#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_sequence.h"

#include <cstdio>
#include <cstring>

DxfEntitiesSection::~DxfEntitiesSection() {
    for (DxfEntity* entity : entities_)
        DxfRelease(entity, GetMemoryPool());
}

void DxfEntitiesSection::InsertEntity(DxfEntity* entity, int index) {
    // InsertAt appends first and shifts only for an index inside the old list: with three
    // entities, index 1 moves two of them along, while index 9 leaves the new one last.
    index < 0 ? entities_.Append(entity) : entities_.InsertAt(index, entity);
}

void DxfEntitiesSection::RemoveEntity(int index) {
    if (index < 0 || index >= entities_.Count())
        return;
    // A pooled entity is only taken off the list; its memory stays with the pool.
    if (GetMemoryPool() == nullptr)
        delete entities_.Get(index);
    entities_.RemoveAt(index);
}

int DxfEntitiesSection::Read(DxfInput& input) {
    entities_.Reset(1024);
    for (;;) {
        const char* name = DxfReadObjectName(input, "Error reading groupcode: %d.\n");
        if (name == nullptr)
            return 0;
        if (std::strcmp(name, "ENDSEC") == 0)
            return 1;
        DxfEntity* entity = DxfEntity::Create(name, input.GetMemoryPool());
        if (entity == nullptr) {
            std::fprintf(stderr, "Error creating entity: %s.\n", name);
            return 0;
        }
        if (!entity->Read(input)) {
            std::fprintf(stderr, "Error reading entity: %s.\n", entity->GetEntityName());
            // The entity is not in the list yet, so the destructor would not reach it.
            DxfRelease(entity, input.GetMemoryPool());
            return 0;
        }
        entities_.Append(entity);
    }
}

int DxfEntitiesSection::Write(DxfOutput& output) {
    if (!output.WriteStringGroup(2, "ENTITIES"))
        return 0;
    for (DxfEntity* entity : entities_)
        if (!entity->Write(output))
            return 0;
    return output.WriteStringGroup(0, "ENDSEC");
}

DxfBlocksSection::~DxfBlocksSection() {
    // A block that is destroyed looks itself up in its model to unbind its name, so the model must
    // still be alive here.
    for (DxfBlockEntity* block : blocks_)
        DxfRelease(block, GetMemoryPool());
}

void DxfBlocksSection::InsertBlock(DxfBlockEntity* block, int index) {
    index < 0 ? blocks_.Append(block) : blocks_.InsertAt(index, block);
}

int DxfBlocksSection::Read(DxfInput& input) {
    for (;;) {
        const char* name = DxfReadObjectName(input, "Error reading groupcode: %d\n");
        if (name == nullptr)
            return 0;
        if (std::strcmp(name, "ENDSEC") == 0)
            return 1;
        if (std::strcmp(name, "BLOCK") != 0) {
            std::fprintf(stderr, "Unexpected string.\n");
            return 0;
        }
        // The cast holds only as long as the factory makes a DxfBlockEntity for this name.
        auto* block = static_cast<DxfBlockEntity*>(DxfEntity::Create("BLOCK", input.GetMemoryPool()));
        if (block == nullptr) {
            std::fprintf(stderr, "error creating block: %s\n", name);
            return 0;
        }
        if (!block->Read(input)) {
            // The name is null when the read failed before a group 2 arrived.
            std::fprintf(stderr, "error reading block: %s.\n", block->GetName() != nullptr ? block->GetName() : "");
            DxfRelease(block, input.GetMemoryPool());
            return 0;
        }
        blocks_.Append(block);
    }
}

int DxfBlocksSection::Write(DxfOutput& output) {
    if (!output.WriteStringGroup(2, "BLOCKS"))
        return 0;
    for (DxfBlockEntity* block : blocks_)
        if (!block->Write(output))
            return 0;
    return output.WriteStringGroup(0, "ENDSEC");
}
