/*
 * Reads, holds and writes one BLOCK with the entities up to its ENDBLK, and keeps the model's
 * block-name table in step with it. Read takes the block's own groups first, binds the name
 * through the model, then gathers the children and the end entity; Write emits the same order.
 * Children and end entity are released through the pool given at construction.
 */
#include "app/storage/dxf/dxf_block_entity.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_sequence.h"

DxfBlockEntity::DxfBlockEntity(DxfMemoryPool* pool) {
    SetOwnPool(pool);
}

DxfBlockEntity::~DxfBlockEntity() {
    // The table may by now hold another block under this name, so only an entry that still points
    // here is cleared.
    if (model_ != nullptr && name_ != nullptr && model_->FindBlock(name_) == this)
        model_->AddBlockName(name_, nullptr);
    for (DxfEntity* entity : entities_)
        ReleaseOwned(entity);
    ReleaseOwned(end_);
}

void DxfBlockEntity::SetName(DxfModel& model, const char* name) {
    name_ = model.AddBlockName(name, this);
    model_ = &model;
    // The argument may point into readName_, as it does when Read calls, so this copy is dropped
    // only after name_ holds the model's string.
    readName_.Set(nullptr, nullptr);
}

void DxfBlockEntity::RemoveEntity(int index, bool deleteEntity) {
    if (index < 0 || index >= entities_.Count())
        return;
    if (deleteEntity)
        ReleaseOwned(entities_.Get(index));
    entities_.RemoveAt(index);
}

int DxfBlockEntity::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    if (code == 2) {
        readName_.Set(value.string, nullptr);
        name_ = readName_.Get();
        return 1;
    }
    return DxfEntity::HandleRecord(code, value, pool);
}

int DxfBlockEntity::GetRecord(int code, DxfValue& value, int index) {
    if (code == 2 && index == 0) {
        if (name_ == nullptr)
            return 0;
        value.string = name_;
        return 1;
    }
    return DxfEntity::GetRecord(code, value, index);
}

int DxfBlockEntity::Read(DxfInput& input) {
    // Cleared so that a name found after the base read can only come from this read's group 2.
    name_ = nullptr;
    if (!DxfEntity::Read(input))
        return 0;
    if (name_ != nullptr && input.GetModel() != nullptr)
        SetName(*input.GetModel(), name_);
    entities_.Reset(1024);
    int result = DxfReadSequence(input, entities_, "ENDBLK", input.GetMemoryPool());
    if (result) {
        end_ = DxfReadEndEntity(input, "ENDBLK", input.GetMemoryPool());
        result = end_ != nullptr;
    }
    // Runs after a failed sequence too; with three entities the room shrinks from 1024 pointers to
    // 3.
    entities_.ShrinkToFit();
    return result;
}

int DxfBlockEntity::Write(DxfOutput& output) {
    bool ok = WriteHeader(output) && output.WriteStringGroup(2, name_ != nullptr ? name_ : "") &&
              output.WriteIntGroup(70, flags) && output.WriteDoubleGroup(10, basePoint.x) &&
              output.WriteDoubleGroup(20, basePoint.y) && output.WriteDoubleGroup(30, basePoint.z) &&
              WriteRecords(output);
    for (DxfEntity* entity : entities_)
        ok = ok && entity->Write(output);
    if (!ok)
        return 0;
    if (end_ != nullptr)
        return end_->Write(output);
    // A block without an end entity still needs its terminator, written here with the block's own
    // layer.
    return output.WriteStringGroup(0, "ENDBLK") && WriteLayerGroup(output) ? 1 : 0;
}

void DxfBlockEntity::ResolveReferences(DxfModel& model) {
    for (DxfEntity* entity : entities_)
        entity->ResolveReferences(model);
}
