// BLOCK: a named group of entities up to its ENDBLK, bound to INSERTs through the model's block-name table.
#pragma once

#include "app/storage/dxf/dxf_entity.h"
#include "app/storage/dxf/dxf_string.h"

class DxfBlockEntity : public DxfEntity {
public:
    explicit DxfBlockEntity(DxfMemoryPool* pool);
    ~DxfBlockEntity() override;

    int TypeId() const override { return kDxfBlockEntityType; }
    const char* GetEntityName() const override { return "BLOCK"; }
    int GetRecord(int groupCode, DxfValue& value, int index = 0) override;
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;
    void ResolveReferences(DxfModel& model) override;

    const char* GetName() const { return name_; }
    // Names the block through the model, so INSERTs find it.
    void SetName(DxfModel& model, const char* name);
    int GetEntityCount() const { return entities_.Count(); }
    DxfEntity* GetEntity(int index) const { return entities_.Get(index); }
    void InsertEntity(DxfEntity* entity, int index) {
        index < 0 ? entities_.Append(entity) : entities_.InsertAt(index, entity);
    }
    // Deletes the entity when asked and the block has no pool, then removes it from the list.
    void RemoveEntity(int index, bool deleteEntity);
    DxfEntity* GetEndEntity() const { return end_; }

    std::int16_t flags = 0;
    DxfVector3 basePoint;

protected:
    double* DoubleField(int groupCode) override { return DxfPointField(groupCode, 10, basePoint); }
    std::int16_t* Int16Field(int groupCode) override { return groupCode == 70 ? &flags : nullptr; }

private:
    const char* name_ = nullptr;
    DxfString readName_;
    // The model whose block-name table points here; a block that dies unbinds its name there.
    DxfModel* model_ = nullptr;
    DxfArray<DxfEntity*> entities_;
    DxfEntity* end_ = nullptr;
};
