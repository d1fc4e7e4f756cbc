/*
 * Reads drawing sections into flat lists of records that the section owns, and writes them back in
 * the same order. The header section also works on variables, each a group-9 name with the records
 * up to the next name; lookup finds the name, then the end of its values, and both getting and
 * setting build on that. The two sections treat the closing ENDSEC differently: the header drops
 * it on reading and writes a new one, while the unknown section keeps it as its last record.
 */
#include "app/storage/dxf/dxf_header_section.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"
#include "app/storage/dxf/dxf_record.h"

#include <cstdio>
#include <cstring>

namespace {

// The array is emptied as well, so no pointer to a released record stays behind.
void ReleaseAll(DxfArray<DxfRecord*>& records, DxfMemoryPool* pool) {
    for (DxfRecord* record : records)
        DxfRelease(record, pool);
    records.Clear();
}

// A null name accepts any variable name, which is how ValuesEnd recognises the start of the next
// variable.
bool IsVariableName(const DxfRecord* record, const char* name) {
    if (record->GetGroupCode() != 9)
        return false;
    DxfValue value;
    record->GetValue(value);
    return name == nullptr || std::strcmp(value.string, name) == 0;
}

} // namespace

DxfHeaderSection::~DxfHeaderSection() {
    ReleaseAll(records_, GetMemoryPool());
}

// Returns 1 once the end of the section is met. When a record cannot be read it returns 0 but
// keeps the records collected so far, which the destructor releases.
int DxfHeaderSection::Read(DxfInput& input) {
    records_.Reset(512);
    bool seedNext = false;
    for (;;) {
        // The seed is the next free handle, not one in use: registered as such, a rewrite would raise it by one
        // on every save.
        input.SetHandleRegistration(!seedNext);
        DxfRecord* record = DxfRecord::ReadRecord(input);
        // Switched back on straight after the one read, before any of the exits below, so later
        // handles are registered again.
        input.SetHandleRegistration(true);
        // The seed still reaches the model, but through its own call and not as a handle in use.
        if (record != nullptr && seedNext && record->GetGroupCode() == 5 && input.GetModel() != nullptr) {
            DxfValue value;
            record->GetValue(value);
            input.GetModel()->RegisterHandleSeed(value.string);
        }
        seedNext = record != nullptr && IsVariableName(record, "$HANDSEED");
        if (record == nullptr) {
            records_.ShrinkToFit();
            return 0;
        }
        if (record->IsEndOfSection()) {
            // Not stored, because Write ends the section with an ENDSEC of its own.
            DxfRelease(record, input.GetMemoryPool());
            break;
        }
        records_.Append(record);
    }
    records_.ShrinkToFit();
    return 1;
}

int DxfHeaderSection::Write(DxfOutput& output) {
    if (!output.WriteStringGroup(2, "HEADER"))
        return 0;
    for (DxfRecord* record : records_)
        if (!record->Write(output))
            return 0;
    return output.WriteStringGroup(0, "ENDSEC");
}

// Searches from the front, so the first of two variables with the same name is the one found.
int DxfHeaderSection::FindVariable(const char* name) const {
    for (int i = 0; i < records_.Count(); ++i)
        if (IsVariableName(records_.Get(i), name))
            return i;
    return -1;
}

// With a name at index 4 and the next name at 7, this returns 7 and the values are records 5 and
// 6. The last variable ends at the record count.
int DxfHeaderSection::ValuesEnd(int nameIndex) const {
    int end = nameIndex + 1;
    while (end < records_.Count() && !IsVariableName(records_.Get(end), nullptr))
        ++end;
    return end;
}

// Both arrays need room for maximum entries; values beyond that are left out without an error.
int DxfHeaderSection::GetVariable(const char* name, int* codes, DxfValue* values, int maximum) const {
    int index = FindVariable(name);
    if (index < 0)
        return -1;
    int count = 0;
    for (int i = index + 1; i < ValuesEnd(index) && count < maximum; ++i, ++count) {
        codes[count] = records_.Get(i)->GetGroupCode();
        records_.Get(i)->GetValue(values[count]);
    }
    return count;
}

// A missing variable is first added as a name with one empty record for each code, and the same
// loop then fills it as it would an existing one.
int DxfHeaderSection::SetVariable(const char* name, const int* codes, const DxfValue* values, int count,
                                  DxfMemoryPool* pool) {
    int index = FindVariable(name);
    if (index < 0) {
        DxfValue text;
        text.string = name;
        DxfRecord* nameRecord = DxfRecord::Create(9, text, pool);
        // Nothing has been appended yet, so the section is unchanged on this return.
        if (nameRecord == nullptr)
            return 0;
        index = records_.Count();
        records_.Append(nameRecord);
        for (int k = 0; k < count; ++k)
            if (DxfRecord* empty = DxfRecord::CreateEmpty(codes[k], pool))
                records_.Append(empty);
    }
    int set = 0;
    // Computed after the append above, so that the new records fall inside the range.
    int end = ValuesEnd(index);
    for (int k = 0; k < count; ++k) {
        // A code that the variable has no record for is passed over and not counted, so a result
        // below count tells the caller that some values were not set.
        for (int i = index + 1; i < end; ++i) {
            if (records_.Get(i)->GetGroupCode() == codes[k]) {
                records_.Get(i)->SetValue(values[k], nullptr);
                ++set;
                break;
            }
        }
    }
    return set;
}

DxfUnknownSection::DxfUnknownSection(const char* name, DxfMemoryPool* pool) : DxfSection(pool), name_(name) {}

DxfUnknownSection::~DxfUnknownSection() {
    ReleaseAll(records_, GetMemoryPool());
}

// Collects into a local array first: a failed read releases what it gathered and leaves the
// section's own list untouched.
int DxfUnknownSection::Read(DxfInput& input) {
    DxfArray<DxfRecord*> collected(512);
    for (;;) {
        DxfRecord* record = DxfRecord::ReadRecord(input);
        if (record == nullptr) {
            std::fprintf(stderr, "could not create/read record (DxfUnknownSection)line: %d\n", input.GetPosition());
            ReleaseAll(collected, input.GetMemoryPool());
            return 0;
        }
        // Appended before the test, so the ENDSEC record is kept and Write needs no closing group
        // of its own.
        collected.Append(record);
        if (record->IsEndOfSection())
            break;
    }
    records_.Reset(collected.Count());
    for (DxfRecord* record : collected)
        records_.Append(record);
    return 1;
}

int DxfUnknownSection::Write(DxfOutput& output) {
    if (!output.WriteStringGroup(2, name_.c_str()))
        return 0;
    for (DxfRecord* record : records_)
        if (!record->Write(output))
            return 0;
    return 1;
}
