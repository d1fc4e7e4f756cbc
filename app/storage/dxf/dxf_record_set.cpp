/*
 * Collects the groups of one object and keeps those that no subclass claims. Read offers each
 * group to HandleRecord first and makes a record only of what is refused; SetRecord follows the
 * same order for later changes. WriteRecords puts the kept records out in list order. All records
 * of a set are released with the one pool remembered in recordPool_.
 */
#include "app/storage/dxf/dxf_record_set.h"

#include "app/storage/dxf/dxf_input.h"

#include <cstdio>

DxfRecordSet::~DxfRecordSet() {
    for (DxfRecord* record : records_)
        DxfRelease(record, recordPool_);
}

DxfRecord* DxfRecordSet::FindRecord(int groupCode, int index) const {
    // The index is lowered only on records with a matching code. For codes 10, 40, 40 and index 1,
    // the first 40 lowers it to 0 and the second is returned.
    for (DxfRecord* record : records_)
        if (record->GetGroupCode() == groupCode && index-- == 0)
            return record;
    return nullptr;
}

// When nothing is found, value is left as the caller had it.
int DxfRecordSet::GetRecord(int groupCode, DxfValue& value, int index) {
    DxfRecord* record = FindRecord(groupCode, index);
    if (record == nullptr)
        return 0;
    record->GetValue(value);
    return 1;
}

int DxfRecordSet::HandleRecord(int, const DxfValue&, DxfMemoryPool*) {
    return 0;
}

int DxfRecordSet::Read(DxfInput& input) {
    // Meant for a set without records: they are collected in place and released again on failure.
    DxfMemoryPool* pool = input.GetMemoryPool();
    recordPool_ = pool;
    // Emptying the list matters as much as the release: the destructor would otherwise release the
    // same records again.
    auto fail = [&]() {
        for (DxfRecord* record : records_)
            DxfRelease(record, pool);
        records_.Clear();
        return 0;
    };
    for (;;) {
        int code = 0;
        if (!input.ReadGroupCode(code))
            return fail();
        if (code == 0) {
            // Group 0 starts the next object, so its code goes back for whoever reads that
            // object's name.
            input.PutBackGroupCode(code);
            break;
        }
        DxfValue value;
        if (!DxfRecord::ReadValue(input, code, value)) {
            std::fprintf(stderr, "Unable to read record data for groupcode: %d\n", code);
            return fail();
        }
        if (HandleRecord(code, value, pool))
            continue;
        DxfRecord* record = DxfRecord::Create(code, value, pool);
        if (record == nullptr) {
            std::fprintf(stderr, "Could not create record for group code: %d\n", code);
            return fail();
        }
        records_.Append(record);
    }
    // Slack of a few pointers is cheaper than one more allocation per object.
    if (records_.Capacity() - records_.Count() > 4)
        records_.ShrinkToFit();
    return 1;
}

int DxfRecordSet::WriteRecords(DxfOutput& output) {
    // A record that ShouldWriteRecord turns down is skipped and does not count as a failure.
    for (DxfRecord* record : records_)
        if (ShouldWriteRecord(record->GetGroupCode()) && !record->Write(output))
            return 0;
    return 1;
}

int DxfRecordSet::Write(DxfOutput& output) {
    return WriteRecords(output);
}

void DxfRecordSet::AppendRecord(DxfRecord* record, DxfMemoryPool* pool) {
    // Only the first record sets the pool. Later ones must come from the same pool, as the
    // destructor releases them all with it.
    if (records_.Count() == 0)
        recordPool_ = pool;
    records_.Append(record);
}

void DxfRecordSet::SetRecord(int groupCode, const DxfValue& value, int index, DxfMemoryPool* pool) {
    if (groupCode == 8 && IsOfType(kDxfEntityType)) {
        std::fprintf(stderr, "Cannot set layer name in setRecord()!\n");
        return;
    }
    // Compares the exact type, while the layer test above also covers every type derived from an
    // entity.
    if (groupCode == 2 && TypeId() == kDxfInsertEntityType) {
        std::fprintf(stderr, "Cannot set block name for INSERT entities using setRecord()\n");
        return;
    }
    // Own fields are tried first, so a claimed group never gets a second copy among the records.
    if (HandleRecord(groupCode, value, pool) || SetKeptGroup(groupCode, value, index))
        return;
    DxfRecord* record = FindRecord(groupCode, index);
    if (record == nullptr) {
        record = DxfRecord::CreateEmpty(groupCode, pool);
        if (record == nullptr) {
            std::fprintf(stderr, "Could not create record for group code: %d\n", groupCode);
            return;
        }
        AppendRecord(record, pool);
    }
    record->SetValue(value, nullptr);
}
