// The ENTITIES section and the BLOCKS section: lists of entities read by the entity factory.
#pragma once

#include "app/storage/dxf/dxf_array.h"
#include "app/storage/dxf/dxf_section.h"

class DxfEntity;
class DxfBlockEntity;

class DxfEntitiesSection : public DxfSection {
public:
    explicit DxfEntitiesSection(DxfMemoryPool* pool) : DxfSection(pool) {}
    ~DxfEntitiesSection() override;
    int TypeId() const override { return kDxfEntitiesSectionType; }
    const char* GetName() const override { return "ENTITIES"; }
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;

    int GetEntityCount() const { return entities_.Count(); }
    DxfEntity* GetEntity(int index) const { return entities_.Get(index); }
    // A negative index appends.
    void InsertEntity(DxfEntity* entity, int index);
    // Deletes the entity when the section has no pool, then removes it from the list.
    void RemoveEntity(int index);
    // Takes the entity out of the list without deleting it; the caller owns it again.
    void DetachEntity(int index) { entities_.RemoveAt(index); }

private:
    DxfArray<DxfEntity*> entities_;
};

class DxfBlocksSection : public DxfSection {
public:
    explicit DxfBlocksSection(DxfMemoryPool* pool) : DxfSection(pool) {}
    ~DxfBlocksSection() override;
    int TypeId() const override { return kDxfBlocksSectionType; }
    const char* GetName() const override { return "BLOCKS"; }
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;

    int GetBlockCount() const { return blocks_.Count(); }
    DxfBlockEntity* GetBlock(int index) const { return blocks_.Get(index); }
    void InsertBlock(DxfBlockEntity* block, int index);

private:
    DxfArray<DxfBlockEntity*> blocks_;
};
