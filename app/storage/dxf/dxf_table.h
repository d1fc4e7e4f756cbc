// The TABLES section: tables of entries, of which LAYER entries are interpreted (they define the drawing's
// layers and colours) and all others are kept record for record.
#pragma once

#include "app/storage/dxf/dxf_array.h"
#include "app/storage/dxf/dxf_layer_def.h"
#include "app/storage/dxf/dxf_record_set.h"
#include "app/storage/dxf/dxf_section.h"
#include "app/storage/dxf/dxf_string.h"

class DxfTableEntry : public DxfRecordSet {
public:
    bool IsOfType(int type) const override { return type == kDxfTableEntryType || DxfRecordSet::IsOfType(type); }
    virtual const char* GetTableName() const = 0;
    // Group 0 with the table name, then every record.
    int Write(DxfOutput& output) override;
};

class DxfLayerEntry : public DxfTableEntry {
public:
    int TypeId() const override { return kDxfLayerEntryType; }
    const char* GetTableName() const override { return "LAYER"; }
    // Name (2) and colour (62) are read into the entry and kept as records too.
    int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool) override;
    // Reads the records, then binds the model's layer of that name with the absolute colour.
    int Read(DxfInput& input) override;

    std::int16_t GetColour() const { return colour_; }
    const char* GetLayerName() const { return name_.Get(); }
    DxfLayerDef* GetLayerDef() const { return layer_; }

private:
    std::int16_t colour_ = 7;
    DxfString name_;
    DxfLayerDef* layer_ = nullptr;
};

class DxfUnknownTableEntry : public DxfTableEntry {
public:
    int TypeId() const override { return kDxfUnknownTableEntryType; }
    const char* GetTableName() const override { return name_.Get() != nullptr ? name_.Get() : ""; }
    bool SetTableName(const char* name, DxfMemoryPool* pool) { return name_.Set(name, pool); }

private:
    DxfString name_;
};

class DxfTable : public DxfObject {
public:
    explicit DxfTable(DxfMemoryPool* pool) : entries_(1), records_(1), pool_(pool) {}
    ~DxfTable() override;
    int TypeId() const override { return kDxfTableType; }
    int Read(DxfInput& input);
    int Write(DxfOutput& output);

    // The table's name, or without one the table name of its first entry.
    const char* GetName() const;
    static DxfTableEntry* CreateEntry(const char* tableName, DxfMemoryPool* pool);
    int GetEntryCount() const { return entries_.Count(); }
    DxfTableEntry* GetEntry(int index) const { return entries_.Get(index); }
    std::int16_t GetMaxEntryCount() const { return maxEntries_; }

private:
    std::int16_t maxEntries_ = 0;
    DxfString name_;
    DxfArray<DxfTableEntry*> entries_;
    DxfArray<DxfRecord*> records_;
    DxfMemoryPool* pool_;
};

class DxfTablesSection : public DxfSection {
public:
    explicit DxfTablesSection(DxfMemoryPool* pool) : DxfSection(pool) {}
    ~DxfTablesSection() override;
    int TypeId() const override { return kDxfTablesSectionType; }
    const char* GetName() const override { return "TABLES"; }
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;
    int GetTableCount() const { return tables_.Count(); }
    DxfTable* GetTable(int index) const { return tables_.Get(index); }

private:
    DxfArray<DxfTable*> tables_;
};
