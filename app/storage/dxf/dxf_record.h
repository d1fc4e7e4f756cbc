// One group of a DXF file kept as it was read: the group code and a value of the code's type.
#pragma once

#include "app/storage/dxf/dxf_object.h"
#include "app/storage/dxf/dxf_string.h"
#include "app/storage/dxf/dxf_value.h"

#include <cstdint>

class DxfInput;
class DxfOutput;

class DxfRecord : public DxfObject {
public:
    explicit DxfRecord(int groupCode) : groupCode_(groupCode) {}

    int GetGroupCode() const { return groupCode_; }
    // A string value is copied into the pool, or onto the heap when the pool is null.
    virtual void SetValue(const DxfValue& value, DxfMemoryPool* pool) = 0;
    virtual void GetValue(DxfValue& value) const = 0;
    virtual bool IsEndOfSection() const { return false; }
    virtual bool IsEndOfFile() const { return false; }
    virtual int Read(DxfInput& input) = 0;
    virtual int Write(DxfOutput& output) const;

    // A record of the kind the code's value type needs, without a value; null when memory ran out.
    static DxfRecord* CreateEmpty(int groupCode, DxfMemoryPool* pool);
    static DxfRecord* Create(int groupCode, const DxfValue& value, DxfMemoryPool* pool);
    // Reads a group code and its value into a new record in the input's pool; null on failure.
    static DxfRecord* ReadRecord(DxfInput& input);
    // Reads the value of the code's type; a string points into the input's buffer. 1 or 0.
    static int ReadValue(DxfInput& input, int groupCode, DxfValue& value);

protected:
    virtual int WriteValue(DxfOutput& output) const = 0;

private:
    int groupCode_;
};

// Text values: strings (type 3) and hexadecimal texts (type 9) are held and written alike.
class DxfStringRecord : public DxfRecord {
public:
    using DxfRecord::DxfRecord;
    int TypeId() const override { return kDxfStringRecordType; }
    void SetValue(const DxfValue& value, DxfMemoryPool* pool) override { text_.Set(value.string, pool); }
    void GetValue(DxfValue& value) const override { value.string = text_.Get() != nullptr ? text_.Get() : ""; }
    bool IsEndOfSection() const override;
    bool IsEndOfFile() const override;
    int Read(DxfInput& input) override;

protected:
    int WriteValue(DxfOutput& output) const override;

private:
    DxfString text_;
};

class DxfHexRecord : public DxfStringRecord {
public:
    using DxfStringRecord::DxfStringRecord;
    int TypeId() const override { return kDxfHexRecordType; }
};

// The numeric kinds share one shape: a value member, the matching read and the matching write.
template <typename T, int Type> class DxfNumberRecord : public DxfRecord {
public:
    using DxfRecord::DxfRecord;
    int TypeId() const override { return Type; }
    void SetValue(const DxfValue& value, DxfMemoryPool*) override;
    void GetValue(DxfValue& value) const override;
    int Read(DxfInput& input) override;

protected:
    int WriteValue(DxfOutput& output) const override;

private:
    T value_{};
};

using DxfFloatRecord = DxfNumberRecord<float, kDxfFloatRecordType>;
using DxfDoubleRecord = DxfNumberRecord<double, kDxfDoubleRecordType>;
using DxfInt8Record = DxfNumberRecord<std::int8_t, kDxfInt8RecordType>;
using DxfInt16Record = DxfNumberRecord<std::int16_t, kDxfInt16RecordType>;
using DxfInt32Record = DxfNumberRecord<std::int32_t, kDxfInt32RecordType>;
