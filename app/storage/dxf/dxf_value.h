// The value of one DXF group and the value type that its group code gives.
#pragma once

#include <cstdint>

union DxfValue {
    const char* string;
    float f;
    double d;
    std::int8_t i8;
    std::int16_t i16;
    std::int32_t i32;
};

enum class DxfValueType { String, Float, Double, Int8, Int16, Int32, Hex };

// The fixed table of the ASCII value types; codes outside 0 to 1071 are strings.
DxfValueType DxfValueTypeOf(int groupCode);

// How binary DXF stores a group on disk. It is wider than the value type for some codes (8-bit integers take two
// bytes, booleans one, binary chunks carry a length), and numeric for some codes that are kept as text.
enum class DxfBinaryForm { String, Double, Int16, Int32, Int64, Bool, Chunk };
DxfBinaryForm DxfBinaryFormOf(int groupCode);
