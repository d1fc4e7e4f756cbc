// An object read as a run of groups up to the next group code 0. Each group is offered to the owner's own
// fields first; the others are kept as records in file order, so nothing uninterpreted is lost.
#pragma once

#include "app/storage/dxf/dxf_array.h"
#include "app/storage/dxf/dxf_object.h"
#include "app/storage/dxf/dxf_record.h"

class DxfRecordSet : public DxfObject {
public:
    DxfRecordSet() : records_(4) {}
    ~DxfRecordSet() override;

    bool IsOfType(int type) const override { return type == kDxfRecordSetType || DxfObject::IsOfType(type); }

    // The index-th value of the group code (own fields first in subclasses); 1 when found, else 0.
    virtual int GetRecord(int groupCode, DxfValue& value, int index = 0);
    virtual int Read(DxfInput& input);
    virtual int Write(DxfOutput& output);
    // Takes over a group into the object's own fields; non-zero when taken.
    virtual int HandleRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool);
    virtual int ShouldWriteRecord(int) { return 1; }
    // Sets the index-th group of the code where a subclass keeps it outside the records; non-zero when done.
    virtual int SetKeptGroup(int, const DxfValue&, int) { return 0; }

    // The index-th kept record with the code (counting from 0 among that code), or null.
    DxfRecord* FindRecord(int groupCode, int index = 0) const;
    // Sets a group: own fields through HandleRecord, else the index-th record, else a new record appended at
    // the end. Layer names on entities and block names on INSERT entities are refused with a message.
    void SetRecord(int groupCode, const DxfValue& value, int index, DxfMemoryPool* pool);
    void SetRecord(int groupCode, const DxfValue& value, DxfMemoryPool* pool = nullptr) {
        SetRecord(groupCode, value, 0, pool);
    }
    void AppendRecord(DxfRecord* record, DxfMemoryPool* pool);

    int GetRecordCount() const { return records_.Count(); }
    DxfRecord* GetRecordAt(int index) const { return records_.Get(index); }

protected:
    // Writes the kept records that ShouldWriteRecord admits, in order; 1 when all were written.
    int WriteRecords(DxfOutput& output);
    // Whether the kept records live in a pool (then they are not deleted one by one).
    DxfMemoryPool* RecordPool() const { return recordPool_; }

private:
    DxfArray<DxfRecord*> records_;
    DxfMemoryPool* recordPool_ = nullptr;
};
