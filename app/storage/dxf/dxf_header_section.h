// The HEADER section: its records in file order, with access to the variables (a group-9 name followed by
// its value records).
#pragma once

#include "app/storage/dxf/dxf_array.h"
#include "app/storage/dxf/dxf_section.h"
#include "app/storage/dxf/dxf_value.h"

#include <string>

class DxfRecord;

class DxfHeaderSection : public DxfSection {
public:
    explicit DxfHeaderSection(DxfMemoryPool* pool) : DxfSection(pool) {}
    ~DxfHeaderSection() override;
    int TypeId() const override { return kDxfHeaderSectionType; }
    const char* GetName() const override { return "HEADER"; }
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;

    // The index of the group-9 record naming the variable, or -1.
    int FindVariable(const char* name) const;
    // -1 when the variable is missing, else the number of values copied (at most maximum).
    int GetVariable(const char* name, int* codes, DxfValue* values, int maximum) const;
    // Sets the first record of each code after the name; a missing variable is appended first. The number of
    // values set.
    int SetVariable(const char* name, const int* codes, const DxfValue* values, int count, DxfMemoryPool* pool);

    int GetRecordCount() const { return records_.Count(); }
    DxfRecord* GetRecord(int index) const { return records_.Get(index); }

private:
    // The end (exclusive) of the variable's values starting after index.
    int ValuesEnd(int nameIndex) const;

    DxfArray<DxfRecord*> records_;
};

// Every other section (CLASSES, OBJECTS, THUMBNAILIMAGE ...), held record for record with its own ENDSEC.
class DxfUnknownSection : public DxfSection {
public:
    DxfUnknownSection(const char* name, DxfMemoryPool* pool);
    ~DxfUnknownSection() override;
    int TypeId() const override { return kDxfUnknownSectionType; }
    const char* GetName() const override { return name_.c_str(); }
    int Read(DxfInput& input) override;
    int Write(DxfOutput& output) override;
    int GetRecordCount() const { return records_.Count(); }
    DxfRecord* GetRecord(int index) const { return records_.Get(index); }

private:
    std::string name_;
    DxfArray<DxfRecord*> records_{1};
};
