/*
 * Turns single DXF groups into record objects and back. The group code alone selects the value
 * type, which decides both the record class and the read call. ReadRecord chains the steps: read
 * the code, read the value into a DxfValue, then let Create make the record and copy the value in.
 * The numeric classes share one template, and small overloads link each number type to its
 * DxfValue field and its input and output calls.
 */
#include "app/storage/dxf/dxf_record.h"

#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_output.h"

#include <cstring>

namespace {

// The general template has no body, so a number type without its own specialization fails to link
// instead of using a wrong field.
template <typename T> T& Member(DxfValue& value);
template <> float& Member<float>(DxfValue& value) {
    return value.f;
}
template <> double& Member<double>(DxfValue& value) {
    return value.d;
}
template <> std::int8_t& Member<std::int8_t>(DxfValue& value) {
    return value.i8;
}
template <> std::int16_t& Member<std::int16_t>(DxfValue& value) {
    return value.i16;
}
template <> std::int32_t& Member<std::int32_t>(DxfValue& value) {
    return value.i32;
}

// The overload is chosen by the type of the record's value, which lets one template body serve all
// numeric records.
int ReadNumber(DxfInput& input, float& value) {
    return input.ReadFloat(value);
}
int ReadNumber(DxfInput& input, double& value) {
    return input.ReadDouble(value);
}
int ReadNumber(DxfInput& input, std::int8_t& value) {
    return input.ReadInt8(value);
}
int ReadNumber(DxfInput& input, std::int16_t& value) {
    return input.ReadInt16(value);
}
int ReadNumber(DxfInput& input, std::int32_t& value) {
    return input.ReadInt32(value);
}

// For float and double these plain overloads win over the template below. Without them the value
// would pass through WriteInt and lose its fraction.
int WriteNumber(DxfOutput& output, float value) {
    return output.WriteFloat(value);
}
int WriteNumber(DxfOutput& output, double value) {
    return output.WriteDouble(value);
}
// Takes the 8, 16 and 32 bit integers, which are all written as a 32 bit integer.
template <typename T> int WriteNumber(DxfOutput& output, T value) {
    return output.WriteInt(value);
}

template <typename R> DxfRecord* Make(int code, DxfMemoryPool* pool, std::size_t alignment) {
    return new (pool, alignment) R(code);
}

// The code is tested first, since the same text under another group code is ordinary data.
// GetValue replaces a null text, so strcmp gets a string even from a record without a value.
bool IsStringZero(const DxfStringRecord& record, const char* text) {
    if (record.GetGroupCode() != 0)
        return false;
    DxfValue value;
    record.GetValue(value);
    return std::strcmp(value.string, text) == 0;
}

} // namespace

// The code line must precede the value line: code 40 with the double 2.5 gives " 40" and then
// "2.50000000". When the code fails, the value is not tried.
int DxfRecord::Write(DxfOutput& output) const {
    return output.WriteGroupCode(groupCode_) && WriteValue(output) ? 1 : 0;
}

DxfRecord* DxfRecord::CreateEmpty(int groupCode, DxfMemoryPool* pool) {
    switch (DxfValueTypeOf(groupCode)) {
    case DxfValueType::String:
        return Make<DxfStringRecord>(groupCode, pool, 4);
    case DxfValueType::Hex:
        return Make<DxfHexRecord>(groupCode, pool, 4);
    case DxfValueType::Float:
        return Make<DxfFloatRecord>(groupCode, pool, 4);
    case DxfValueType::Double:
        // The double record asks for 8 byte alignment because of its value member; the other kinds
        // get by with 4.
        return Make<DxfDoubleRecord>(groupCode, pool, 8);
    case DxfValueType::Int8:
        return Make<DxfInt8Record>(groupCode, pool, 4);
    case DxfValueType::Int16:
        return Make<DxfInt16Record>(groupCode, pool, 4);
    case DxfValueType::Int32:
        return Make<DxfInt32Record>(groupCode, pool, 4);
    }
    return nullptr;
}

// The record and its text use the same pool, so they share one lifetime.
DxfRecord* DxfRecord::Create(int groupCode, const DxfValue& value, DxfMemoryPool* pool) {
    DxfRecord* record = CreateEmpty(groupCode, pool);
    if (record != nullptr)
        record->SetValue(value, pool);
    return record;
}

DxfRecord* DxfRecord::ReadRecord(DxfInput& input) {
    int code = 0;
    if (!input.ReadGroupCode(code))
        return nullptr;
    DxfValue value;
    if (!ReadValue(input, code, value))
        return nullptr;
    // A text value still points into the input's buffer here. Create copies it before the next
    // read can replace it.
    return Create(code, value, input.GetMemoryPool());
}

namespace {

bool KeepsLeadingBlanks(int groupCode) {
    return groupCode == 1 || groupCode == 2 || groupCode == 3 || groupCode == 8;
}

} // namespace

int DxfRecord::ReadValue(DxfInput& input, int groupCode, DxfValue& value) {
    DxfValueType type = DxfValueTypeOf(groupCode);
    // In a binary file some codes of text type hold data in another form. Such data is converted
    // to text here, so callers find value.string filled for these types in both file kinds.
    if (input.IsBinary() && (type == DxfValueType::String || type == DxfValueType::Hex)) {
        DxfBinaryForm form = DxfBinaryFormOf(groupCode);
        if (form != DxfBinaryForm::String) {
            value.string = input.ReadBinaryAsText(form);
            return value.string != nullptr ? 1 : 0;
        }
    }
    switch (type) {
    case DxfValueType::String:
        // Texts and names keep their leading blanks, as other readers do: a layer " A" is not "A".
        value.string = KeepsLeadingBlanks(groupCode) ? input.ReadText() : input.ReadString();
        return value.string != nullptr ? 1 : 0;
    case DxfValueType::Hex:
        value.string = input.ReadString();
        return value.string != nullptr ? 1 : 0;
    case DxfValueType::Float:
        return input.ReadFloat(value.f);
    case DxfValueType::Double:
        return input.ReadDouble(value.d);
    case DxfValueType::Int8:
        return input.ReadInt8(value.i8);
    case DxfValueType::Int16:
        return input.ReadInt16(value.i16);
    case DxfValueType::Int32:
        return input.ReadInt32(value.i32);
    }
    return 0;
}

bool DxfStringRecord::IsEndOfSection() const {
    return IsStringZero(*this, "ENDSEC");
}

bool DxfStringRecord::IsEndOfFile() const {
    return IsStringZero(*this, "EOF");
}

// Goes through ReadValue to get the same handling of blanks and binary forms as ReadRecord. On
// failure the old text stays.
int DxfStringRecord::Read(DxfInput& input) {
    DxfValue value;
    if (!ReadValue(input, GetGroupCode(), value))
        return 0;
    SetValue(value, input.GetMemoryPool());
    return 1;
}

int DxfStringRecord::WriteValue(DxfOutput& output) const {
    DxfValue value;
    GetValue(value);
    return output.WriteString(value.string);
}

template <typename T, int Type> void DxfNumberRecord<T, Type>::SetValue(const DxfValue& value, DxfMemoryPool*) {
    // Member takes a reference it could write through, hence the cast; the value is only read
    // here.
    value_ = Member<T>(const_cast<DxfValue&>(value));
}

template <typename T, int Type> void DxfNumberRecord<T, Type>::GetValue(DxfValue& value) const {
    Member<T>(value) = value_;
}

// Reads straight into the member without a DxfValue between, unlike the text records.
template <typename T, int Type> int DxfNumberRecord<T, Type>::Read(DxfInput& input) {
    return ReadNumber(input, value_);
}

template <typename T, int Type> int DxfNumberRecord<T, Type>::WriteValue(DxfOutput& output) const {
    return WriteNumber(output, value_);
}

// The template's bodies are in this source file, so other files can link only against the kinds
// instantiated here. A new numeric kind needs a line here, a Member specialization and a
// ReadNumber overload.
template class DxfNumberRecord<float, kDxfFloatRecordType>;
template class DxfNumberRecord<double, kDxfDoubleRecordType>;
template class DxfNumberRecord<std::int8_t, kDxfInt8RecordType>;
template class DxfNumberRecord<std::int16_t, kDxfInt16RecordType>;
template class DxfNumberRecord<std::int32_t, kDxfInt32RecordType>;
