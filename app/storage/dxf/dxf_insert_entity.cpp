/*
 * Keeps a placed block reference with its attribute entities and carries it from DXF groups to
 * memory and back. Read takes the insert's own groups through the base class, which reaches this
 * class's fields through its overrides, then swaps the block name for the model's string and
 * collects attributes up to SEQEND. A block that is not known at that point is looked up again by
 * ResolveReferences. blockName_ only borrows its characters, from readName_, the model or the
 * block, so it must be repointed before readName_ is emptied.
 */
#include "app/storage/dxf/dxf_insert_entity.h"

#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_sequence.h"

#include <cstdio>

// Attributes and the end entity go with the insert; block_ is left alone, as the insert only
// refers to it.
DxfInsertEntity::~DxfInsertEntity() {
    ReleaseAttributes();
    ReleaseOwned(end_);
}

void DxfInsertEntity::ReleaseAttributes() {
    for (DxfEntity* entity : attributes_)
        ReleaseOwned(entity);
    attributes_.Clear();
}

double* DxfInsertEntity::DoubleField(int code) {
    if (double* field = DxfPointField(code, 10, insertionPoint))
        return field;
    if (double* field = DxfPointField(code, 210, extrusion))
        return field;
    switch (code) {
    case 41:
        return &scale.x;
    case 42:
        return &scale.y;
    case 43:
        return &scale.z;
    case 44:
        return &columnSpacing;
    case 45:
        return &rowSpacing;
    case 50:
        return &rotation;
    default:
        return nullptr;
    }
}

std::int16_t* DxfInsertEntity::Int16Field(int code) {
    switch (code) {
    case 66:
        return &attributesFollow;
    case 70:
        return &columnCount;
    case 71:
        return &rowCount;
    default:
        return nullptr;
    }
}

// Until Read or SetBlock repoints it, blockName_ points into readName_; without a model it stays
// that way.
int DxfInsertEntity::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    if (code == 2) {
        readName_.Set(value.string, nullptr);
        blockName_ = readName_.Get();
        return 1;
    }
    return DxfEntity::HandleRecord(code, value, pool);
}

int DxfInsertEntity::GetRecord(int code, DxfValue& value, int index) {
    // There is one block name, so a higher index goes on to the base class, while a missing name
    // gives 0 without asking it.
    if (code == 2 && index == 0) {
        if (blockName_ == nullptr)
            return 0;
        value.string = blockName_;
        return 1;
    }
    return DxfEntity::GetRecord(code, value, index);
}

// A null block clears the name too, and Write then puts out an empty group 2.
void DxfInsertEntity::SetBlock(DxfBlockEntity* block) {
    block_ = block;
    blockName_ = block != nullptr ? block->GetName() : nullptr;
    readName_.Set(nullptr, nullptr);
}

void DxfInsertEntity::AllocateAttributes(int count, DxfMemoryPool*) {
    // A count of zero or less leaves the present list as it is.
    if (count <= 0)
        return;
    attributes_.Reset(count);
    attributes_[count - 1] = nullptr;
}

void DxfInsertEntity::SetAttribute(DxfEntity* entity, int index) {
    // An entity given with an index outside the list is not stored, so it stays with the caller.
    if (index >= 0 && index < attributes_.Count())
        attributes_[index] = entity;
}

DxfEntity* DxfInsertEntity::GetAttribute(int index) const {
    return index >= 0 && index < attributes_.Count() ? attributes_.Get(index) : nullptr;
}

int DxfInsertEntity::Read(DxfInput& input) {
    // Cleared first, so that a name found after the base read comes from this read and not from an
    // earlier one.
    blockName_ = nullptr;
    if (!DxfEntity::Read(input))
        return 0;
    if (blockName_ != nullptr && input.GetModel() != nullptr) {
        DxfModel& model = *input.GetModel();
        if (const char* interned = model.FindBlockName(blockName_)) {
            // The model's string replaces the one just read; block_ can still be null here when
            // the name was registered without a block, as the other branch does.
            blockName_ = interned;
            block_ = model.FindBlock(interned);
        } else {
            blockName_ = model.AddBlockName(blockName_, nullptr);
        }
        // Safe to empty only now that blockName_ no longer points into it.
        readName_.Set(nullptr, nullptr);
    }
    if (attributesFollow == 0)
        return 1;
    DxfMemoryPool* pool = input.GetMemoryPool();
    if (!DxfReadSequence(input, attributes_, "SEQEND", pool))
        return 0;
    attributes_.ShrinkToFit();
    // The sequence stops at SEQEND, which is then read as an entity of its own; without it the
    // whole read fails.
    end_ = DxfReadEndEntity(input, "SEQEND", pool);
    return end_ != nullptr ? 1 : 0;
}

int DxfInsertEntity::Write(DxfOutput& output) {
    // The && chain stops at the first failed write. Any nonzero attributesFollow goes out as 1.
    bool ok = WriteHeader(output) && (attributesFollow == 0 || output.WriteIntGroup(66, 1)) &&
              output.WriteStringGroup(2, blockName_ != nullptr ? blockName_ : "") &&
              output.WriteDoubleGroup(10, insertionPoint.x) && output.WriteDoubleGroup(20, insertionPoint.y) &&
              output.WriteDoubleGroup(30, insertionPoint.z);
    // Values equal to the members' initial ones are left out, since a new insert starts with them.
    // The scale goes as a whole: (2, 1, 1) writes 41, 42 and 43.
    if (ok && !(scale == DxfVector3{1, 1, 1}))
        ok = output.WriteDoubleGroup(41, scale.x) && output.WriteDoubleGroup(42, scale.y) &&
             output.WriteDoubleGroup(43, scale.z);
    ok = ok && (rotation == 0 || output.WriteDoubleGroup(50, rotation));
    ok = ok && (columnCount == 1 || output.WriteIntGroup(70, columnCount));
    ok = ok && (rowCount == 1 || output.WriteIntGroup(71, rowCount));
    ok = ok && (columnSpacing == 0 || output.WriteDoubleGroup(44, columnSpacing));
    ok = ok && (rowSpacing == 0 || output.WriteDoubleGroup(45, rowSpacing));
    ok = ok && WriteRecords(output);
    if (ok && !(extrusion == DxfVector3{0, 0, 1}))
        ok = output.WriteDoubleGroup(210, extrusion.x) && output.WriteDoubleGroup(220, extrusion.y) &&
             output.WriteDoubleGroup(230, extrusion.z);
    // Group 66 promises a SEQEND: it is written whenever 66 is, even without attributes, or a reader would
    // take the entities that follow for attributes.
    if (!ok || attributesFollow == 0)
        return ok ? 1 : 0;
    for (DxfEntity* attribute : attributes_)
        if (attribute != nullptr && !attribute->Write(output))
            return 0;
    // An insert that has no end entity of its own, such as one built in memory, gets a bare SEQEND
    // group.
    if (end_ != nullptr)
        return end_->Write(output);
    return output.WriteStringGroup(0, "SEQEND");
}

void DxfInsertEntity::ResolveReferences(DxfModel& model) {
    // Covers a block that was not found during Read. One still missing is only reported: block_
    // stays null and the name is kept, so Write still puts it out.
    if (block_ == nullptr && blockName_ != nullptr) {
        block_ = model.FindBlock(blockName_);
        if (block_ == nullptr)
            std::fprintf(stderr, "BLOCK %s not found!\n", blockName_);
    }
    for (DxfEntity* attribute : attributes_)
        if (attribute != nullptr)
            attribute->ResolveReferences(model);
}
