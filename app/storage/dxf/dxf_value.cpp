/*
 * Classifies DXF group codes in two independent ways: by the type a value has in memory and by its
 * form in a binary file. The first is a ladder of ranges evaluated at compile time into a lookup
 * table, the second is tested directly. The two can differ for one code: 280 is Int8 in memory but
 * Int16 in binary form.
 */
#include "app/storage/dxf/dxf_value.h"

#include <array>

namespace {

constexpr int kTableSize = 1072;

// Each test relies on the earlier ones having taken the lower codes, so the order matters: 75
// fails the test for 59 and stops at 79 as Int16.
constexpr DxfValueType ValueTypeOf(int code) {
    if (code < 10)
        return DxfValueType::String;
    if (code <= 59)
        return DxfValueType::Double;
    if (code <= 79)
        return DxfValueType::Int16;
    if (code <= 89)
        return DxfValueType::String;
    if (code <= 99)
        return DxfValueType::Int32;
    if (code <= 139)
        return DxfValueType::String;
    if (code <= 147)
        return DxfValueType::Double;
    if (code <= 169)
        return DxfValueType::String;
    if (code <= 178)
        return DxfValueType::Int16;
    // These three codes must be picked out before the range up to 269, which would make them
    // String; 211 does fall through to it.
    if (code == 210 || code == 220 || code == 230)
        return DxfValueType::Double;
    if (code <= 269)
        return DxfValueType::String;
    if (code <= 275)
        return DxfValueType::Int8;
    if (code <= 279)
        return DxfValueType::String;
    if (code <= 289)
        return DxfValueType::Int8;
    if (code <= 309)
        return DxfValueType::String;
    if (code <= 369)
        return DxfValueType::Hex;
    if (code <= 1059)
        return DxfValueType::String;
    if (code <= 1070)
        return DxfValueType::Int16;
    // Within the table only code 1071 gets this far.
    return DxfValueType::Int32;
}

constexpr std::array<DxfValueType, kTableSize> MakeTable() {
    std::array<DxfValueType, kTableSize> table{};
    for (int code = 0; code < kTableSize; ++code)
        table[code] = ValueTypeOf(code);
    return table;
}

constexpr std::array<DxfValueType, kTableSize> kValueTypes = MakeTable();

bool In(int code, int first, int last) {
    return code >= first && code <= last;
}

} // namespace

DxfValueType DxfValueTypeOf(int groupCode) {
    if (groupCode < 0 || groupCode >= kTableSize)
        return DxfValueType::String;
    return kValueTypes[groupCode];
}

// The ranges do not overlap, so the tests could stand in any order; a code in none of them,
// negative ones included, is String.
DxfBinaryForm DxfBinaryFormOf(int code) {
    if (In(code, 310, 319) || code == 1004)
        return DxfBinaryForm::Chunk;
    if (In(code, 290, 299))
        return DxfBinaryForm::Bool;
    if (In(code, 10, 59) || In(code, 110, 149) || In(code, 210, 239) || In(code, 460, 469) || In(code, 1010, 1059))
        return DxfBinaryForm::Double;
    if (In(code, 60, 79) || In(code, 170, 179) || In(code, 270, 289) || In(code, 370, 389) || In(code, 400, 409) ||
        In(code, 1060, 1070))
        return DxfBinaryForm::Int16;
    if (In(code, 90, 99) || In(code, 420, 459) || code == 1071)
        return DxfBinaryForm::Int32;
    if (In(code, 160, 169))
        return DxfBinaryForm::Int64;
    return DxfBinaryForm::String;
}
