/*
 * Reads a drawing into a list of sections, resolves references once all sections are in, and
 * writes the sections back in list order. Read hands itself to the input and clears the sections,
 * layers and names of an earlier read; each section then parses its own groups. Two name tables
 * map names to layers and blocks and own the text of those names. One handle counter is raised by
 * registered handles, drawn on for new ones, and used to update the header on writing.
 */
#include "app/storage/dxf/dxf_model.h"

#include "app/storage/dxf/dxf_block_entity.h"
#include "app/storage/dxf/dxf_entities_section.h"
#include "app/storage/dxf/dxf_header_section.h"
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_memory_pool.h"
#include "app/storage/dxf/dxf_name_table.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_record.h"
#include "app/storage/dxf/dxf_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr unsigned kBlockBuckets = 17989;
constexpr unsigned kLayerBuckets = 101;
} // namespace

DxfModel::DxfModel(bool useMemoryPool) : usePool_(useMemoryPool) {
    Initialise();
}

DxfModel::~DxfModel() {
    // The body runs while pool_ is still alive, as members are destroyed only afterwards; sections
    // and comments were created with that pool.
    ReleaseContents();
    for (DxfRecord* comment : comments_)
        DxfRelease(comment, pool_.get());
}

void DxfModel::ReleaseContents() {
    // Sections first: a dying block unbinds its name from the table, which must still exist.
    for (DxfSection* section : sections_)
        delete section;
    // Emptying the list keeps a later call from deleting the same sections again.
    sections_.Clear();
    for (DxfLayerDef* layer : layers_)
        delete layer;
    layers_.Clear();
    blockNames_.reset();
    layerNames_.reset();
}

void DxfModel::Initialise() {
    ReleaseContents();
    blockNames_ = std::make_unique<DxfNameTable>(kBlockBuckets);
    layerNames_ = std::make_unique<DxfNameTable>(kLayerBuckets);
    // Header comments stay across reads, and with them the pool that may hold them.
    if (usePool_ && (pool_ == nullptr || comments_.Count() == 0))
        pool_ = std::make_unique<DxfMemoryPool>();
}

DxfSection* DxfModel::CreateSection(const char* name, DxfMemoryPool* pool) {
    // Names match by exact case, so "Header" gives an unknown section. The objects come from plain
    // new, with or without a pool, and are therefore ended with plain delete.
    if (std::strcmp(name, "HEADER") == 0)
        return new DxfHeaderSection(pool);
    if (std::strcmp(name, "TABLES") == 0)
        return new DxfTablesSection(pool);
    if (std::strcmp(name, "BLOCKS") == 0)
        return new DxfBlocksSection(pool);
    if (std::strcmp(name, "ENTITIES") == 0)
        return new DxfEntitiesSection(pool);
    return new DxfUnknownSection(name, pool);
}

int DxfModel::Read(DxfInput& input) {
    input.SetModel(this);
    Initialise();
    for (;;) {
        int code = 0;
        if (!input.ReadGroupCode(code) || (code != 0 && code != 999))
            return 0;
        const char* text = input.ReadString();
        if (text == nullptr)
            return 0;
        if (code == 999) {
            DxfValue value;
            value.string = text;
            if (DxfRecord* comment = DxfRecord::Create(999, value, pool_.get()))
                comments_.Append(comment);
            continue;
        }
        if (std::strcmp(text, "EOF") == 0)
            break;
        if (std::strcmp(text, "SECTION") != 0)
            return 0;
        if (!input.ReadGroupCode(code) || code != 2 || (text = input.ReadString()) == nullptr)
            return 0;
        DxfSection* section = CreateSection(text, pool_.get());
        if (section == nullptr)
            return 0;
        // A section that fails is dropped whole, while those appended earlier stay with their
        // references unresolved.
        if (!section->Read(input)) {
            delete section;
            return 0;
        }
        sections_.Append(section);
    }
    // Runs after the last section, so that what an entity looks up may stand later in the file.
    ResolveReferences();
    return 1;
}

void DxfModel::ResolveReferences() {
    // The cast relies on CreateSection pairing this name with this class; a section put in through
    // InsertSection must keep the same pairing.
    if (auto* blocks = static_cast<DxfBlocksSection*>(FindSection("BLOCKS"))) {
        for (int i = 0; i < blocks->GetBlockCount(); ++i)
            blocks->GetBlock(i)->ResolveReferences(*this);
    }
    if (auto* entities = static_cast<DxfEntitiesSection*>(FindSection("ENTITIES"))) {
        for (int i = 0; i < entities->GetEntityCount(); ++i)
            entities->GetEntity(i)->ResolveReferences(*this);
    }
}

int DxfModel::Write(DxfOutput& output) {
    auto* header = static_cast<DxfHeaderSection*>(FindSection("HEADER"));
    if (largestHandle_ > 0 && header != nullptr) {
        int code = 0;
        DxfValue value;
        // The seed is updated only where the header already has the variable; code is handed back
        // as read.
        if (header->GetVariable("$HANDSEED", &code, &value, 1) == 1) {
            char seed[16];
            // With 1f (31) as the largest handle the seed becomes 20. Casting before the addition
            // avoids signed overflow: 7fffffff gives 80000000.
            std::snprintf(seed, sizeof seed, "%x", static_cast<unsigned>(largestHandle_) + 1u);
            value.string = seed;
            header->SetVariable("$HANDSEED", &code, &value, 1, nullptr);
        }
    }
    for (DxfRecord* comment : comments_)
        if (!comment->Write(output))
            return 0;
    for (DxfSection* section : sections_)
        if (!output.WriteStringGroup(0, "SECTION") || !section->Write(output))
            return 0;
    return output.WriteStringGroup(0, "EOF");
}

DxfSection* DxfModel::FindSection(const char* name) const {
    for (DxfSection* section : sections_)
        if (std::strcmp(section->GetName(), name) == 0)
            return section;
    return nullptr;
}

void DxfModel::InsertSection(DxfSection* section, int index) {
    index < 0 ? sections_.Append(section) : sections_.InsertAt(index, section);
}

DxfLayerDef* DxfModel::AddLayer(const char* name, std::int16_t colour, std::int16_t flags) {
    if (DxfLayerDef* layer = FindLayer(name))
        return layer;
    auto* layer = new DxfLayerDef{nullptr, layers_.Count() + 1, colour, flags};
    // The name is the table's own key, so it is valid only as long as layerNames_ lives.
    layer->name = layerNames_->Enter(name, layer);
    if (layer->name == nullptr) {
        delete layer;
        return nullptr;
    }
    layers_.Append(layer);
    return layer;
}

DxfLayerDef* DxfModel::FindLayer(const char* name) const {
    void* value = nullptr;
    return layerNames_->Find(name, &value) ? static_cast<DxfLayerDef*>(value) : nullptr;
}

// Entering a known name again replaces its block but keeps the key, so a null block unbinds the
// name while pointers to it stay valid.
const char* DxfModel::AddBlockName(const char* name, DxfBlockEntity* block) {
    return blockNames_->Enter(name, block);
}

DxfBlockEntity* DxfModel::FindBlock(const char* name) const {
    // Null covers both an unknown name and one entered without a block; FindBlockName tells the
    // two apart.
    void* value = nullptr;
    return blockNames_->Find(name, &value) ? static_cast<DxfBlockEntity*>(value) : nullptr;
}

const char* DxfModel::FindBlockName(const char* name) const {
    return blockNames_->FindKey(name);
}

namespace {
// Reads a handle as "%x" does (blanks, sign and "0x" allowed), keeping the low 32 bits; false without digits.
bool ParseHandle(const char* text, unsigned& value) {
    char* end = nullptr;
    unsigned long wide = std::strtoul(text, &end, 16);
    value = static_cast<unsigned>(wide);
    return end != text;
}
} // namespace

void DxfModel::RegisterHandle(const char* text) {
    unsigned value = 0;
    // As signed numbers, 80000000 and above turn negative, so they cannot replace a largest handle
    // that is zero or more.
    if (ParseHandle(text, value) && static_cast<std::int32_t>(value) >= largestHandle_)
        largestHandle_ = static_cast<std::int32_t>(value);
}

void DxfModel::RegisterHandleSeed(const char* text) {
    unsigned value = 0;
    // A seed of 20 sets 1f unless a larger handle is known, and NewHandle then gives 20. Zero has
    // no handle below it and is ignored.
    if (ParseHandle(text, value) && value > 0 && static_cast<std::int32_t>(value - 1) >= largestHandle_)
        largestHandle_ = static_cast<std::int32_t>(value - 1);
}

char* DxfModel::NewHandle(char* buffer) {
    // Raised before formatting, so the returned handle already counts as used.
    ++largestHandle_;
    std::sprintf(buffer, "%x", static_cast<unsigned>(largestHandle_));
    return buffer;
}
