// INSERT: a placed reference to a block, optionally followed by its attribute entities up to SEQEND.
#pragma once

#include "app/storage/dxf/dxf_entity.h"
#include "app/storage/dxf/dxf_string.h"

class DxfBlockEntity;

class DxfInsertEntity : public DxfEntity {
public:
    DxfInsertEntity() = default;
    ~DxfInsertEntity() override;

    int TypeId() const override { return kDxfInsertEntityType; }
    const char* GetEntityName() const override { return "INSERT"; }
    int GetRecord(int groupCode, DxfValue& value, int index = 0) override;
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;
    void ResolveReferences(DxfModel& model) override;

    // The block and its interned name.
    void SetBlock(DxfBlockEntity* block);
    DxfBlockEntity* GetBlock() const { return block_; }
    const char* GetBlockName() const { return blockName_; }
    // A new attribute list of the count (above 0), its entries for the caller to fill.
    void AllocateAttributes(int count, DxfMemoryPool* pool);
    void SetAttribute(DxfEntity* entity, int index);
    DxfEntity* GetAttribute(int index) const;
    int GetAttributeCount() const { return attributes_.Count(); }
    void SetSeqend(DxfEntity* entity) { end_ = entity; }
    DxfEntity* GetSeqend() const { return end_; }

    std::int16_t attributesFollow = 0;
    DxfVector3 insertionPoint;
    DxfVector3 extrusion{0, 0, 1};
    DxfVector3 scale{1, 1, 1};
    double rotation = 0;
    std::int16_t columnCount = 1;
    std::int16_t rowCount = 1;
    double columnSpacing = 0;
    double rowSpacing = 0;

protected:
    double* DoubleField(int groupCode) override;
    std::int16_t* Int16Field(int groupCode) override;

private:
    void ReleaseAttributes();

    const char* blockName_ = nullptr;
    DxfString readName_;
    DxfArray<DxfEntity*> attributes_{1};
    DxfEntity* end_ = nullptr;
    DxfBlockEntity* block_ = nullptr;
};
