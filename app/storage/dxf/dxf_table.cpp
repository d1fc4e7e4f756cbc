/*
 * Reads the TABLES section into tables and entries and writes it back. The section takes tables
 * until ENDSEC; a table takes its header groups first, then entries until ENDTAB, and each entry
 * reads its own records. A LAYER entry also adds its layer to the model once its records are in. A
 * failure at a lower level is passed up as 0, and an object not yet in its owner's list is freed
 * where it was made.
 */
#include "app/storage/dxf/dxf_table.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_sequence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// A table's entry count from the file only presizes the list, within what such a file could hold.
constexpr int kMaxPresizedEntries = 1024;
} // namespace

int DxfTableEntry::Write(DxfOutput& output) {
    return output.WriteStringGroup(0, GetTableName()) && WriteRecords(output) ? 1 : 0;
}

// The entry keeps the colour's sign while the layer gets the absolute value: -3 stays -3 here and
// becomes 3 there. While the entry is first read layer_ is still null, so only a later change of
// 62 reaches the layer from here.
int DxfLayerEntry::HandleRecord(int code, const DxfValue& value, DxfMemoryPool* pool) {
    if (code == 2) {
        name_.Set(value.string, pool);
    } else if (code == 62) {
        colour_ = value.i16;
        if (layer_ != nullptr)
            layer_->colour = static_cast<std::int16_t>(std::abs(colour_));
    }
    return 0;
}

int DxfLayerEntry::Read(DxfInput& input) {
    if (!DxfTableEntry::Read(input))
        return 0;
    // Binding waits until all records are read because name and colour can come in either order.
    // An entry without a name, or an input without a model, still reads successfully but has no
    // layer.
    if (layer_ == nullptr && !name_.Empty() && input.GetModel() != nullptr)
        layer_ = input.GetModel()->AddLayer(name_.Get(), static_cast<std::int16_t>(std::abs(colour_)), 0);
    return 1;
}

DxfTable::~DxfTable() {
    for (DxfTableEntry* entry : entries_)
        DxfRelease(entry, pool_);
    for (DxfRecord* record : records_)
        DxfRelease(record, pool_);
}

const char* DxfTable::GetName() const {
    if (!name_.Empty())
        return name_.Get();
    return entries_.Count() > 0 ? entries_.Get(0)->GetTableName() : "";
}

// The entry must be released with the same pool it is made with. An unknown kind stores the table
// name, since Write needs it for group 0; null means memory ran out.
DxfTableEntry* DxfTable::CreateEntry(const char* tableName, DxfMemoryPool* pool) {
    if (std::strcmp(tableName, "LAYER") == 0)
        return new (pool, 4) DxfLayerEntry();
    auto* entry = new (pool, 4) DxfUnknownTableEntry();
    if (entry != nullptr && !entry->SetTableName(tableName, pool)) {
        DxfRelease(entry, pool);
        return nullptr;
    }
    return entry;
}

int DxfTable::Read(DxfInput& input) {
    int code = 0;
    for (;;) {
        if (!input.ReadGroupCode(code))
            return 0;
        // Only the code of this group 0 is consumed here; its string is the first entry's name, or
        // ENDTAB for an empty table, and is read by the loop below.
        if (code == 0)
            break;
        if (code == 70) {
            if (!input.ReadInt16(maxEntries_))
                return 0;
        } else if (code == 2) {
            const char* name = input.ReadString();
            if (name == nullptr || !name_.Set(name, pool_))
                return 0;
        } else {
            DxfRecord* record = DxfRecord::CreateEmpty(code, pool_);
            if (record == nullptr)
                return 0;
            if (!record->Read(input)) {
                DxfRelease(record, pool_);
                return 0;
            }
            records_.Append(record);
        }
    }
    // A count of 5000 reserves 1024 places and a count of 20 reserves 20; zero or less reserves
    // nothing. The count never ends the reading, only ENDTAB does.
    if (maxEntries_ > 0)
        entries_.Reset(std::min<int>(maxEntries_, kMaxPresizedEntries));
    for (;;) {
        const char* name = input.ReadString();
        if (name == nullptr)
            return 0;
        if (std::strcmp(name, "ENDTAB") == 0)
            break;
        DxfTableEntry* entry = CreateEntry(name, pool_);
        if (entry == nullptr)
            return 0;
        if (!entry->Read(input)) {
            DxfRelease(entry, pool_);
            return 0;
        }
        entries_.Append(entry);
        // The entry's Read has to leave the next group code to this loop, which accepts only 0 and
        // then reads its string as the next name. The entry is already in the list, so on failure
        // the table's destructor releases it.
        if (!input.ReadGroupCode(code) || code != 0)
            return 0;
    }
    entries_.ShrinkToFit();
    return 1;
}

int DxfTable::Write(DxfOutput& output) {
    if (!output.WriteStringGroup(0, "TABLE") || !output.WriteStringGroup(2, GetName()))
        return 0;
    for (DxfRecord* record : records_)
        if (!record->Write(output))
            return 0;
    // The entries held now, not the count the file gave.
    if (!output.WriteIntGroup(70, entries_.Count()))
        return 0;
    for (DxfTableEntry* entry : entries_)
        if (!entry->Write(output))
            return 0;
    return output.WriteStringGroup(0, "ENDTAB");
}

DxfTablesSection::~DxfTablesSection() {
    for (DxfTable* table : tables_)
        delete table;
}

int DxfTablesSection::Read(DxfInput& input) {
    for (;;) {
        const char* name = DxfReadObjectName(input, "Error reading groupcode: %d\n");
        if (name == nullptr)
            return 0;
        if (std::strcmp(name, "ENDSEC") == 0)
            return 1;
        if (std::strcmp(name, "TABLE") != 0) {
            std::fprintf(stderr, "unexpected string.\n");
            return 0;
        }
        auto* table = new DxfTable(input.GetMemoryPool());
        if (table == nullptr) {
            std::fprintf(stderr, "error creating table: %s\n", name);
            return 0;
        }
        if (!table->Read(input)) {
            std::fprintf(stderr, "error reading table: %s.\n", table->GetName());
            delete table;
            return 0;
        }
        tables_.Append(table);
    }
}

int DxfTablesSection::Write(DxfOutput& output) {
    if (!output.WriteStringGroup(2, "TABLES"))
        return 0;
    for (DxfTable* table : tables_)
        if (!table->Write(output))
            return 0;
    return output.WriteStringGroup(0, "ENDSEC");
}
