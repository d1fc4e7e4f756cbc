// A typed registry value: text (REG_SZ), 32-bit number (REG_DWORD), bytes (REG_BINARY) or a list of
// texts (REG_MULTI_SZ). Only the member of the value's type is meaningful; the others stay empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace registry {

// The platform's numbers for the four types, so stored types read the same as on the device.
enum class ValueType : std::uint32_t {
    String = 1,
    Binary = 3,
    Dword = 4,
    MultiString = 7,
};

struct Value {
    ValueType type = ValueType::String;
    std::wstring text;                 // String
    std::uint32_t number = 0;          // Dword
    std::vector<std::uint8_t> bytes;   // Binary
    std::vector<std::wstring> strings; // MultiString (empty strings are kept as they are)

    static Value String(std::wstring text) {
        Value v;
        v.text = std::move(text);
        return v;
    }
    static Value Dword(std::uint32_t number) {
        Value v;
        v.type = ValueType::Dword;
        v.number = number;
        return v;
    }
    static Value Binary(std::vector<std::uint8_t> bytes) {
        Value v;
        v.type = ValueType::Binary;
        v.bytes = std::move(bytes);
        return v;
    }
    static Value MultiString(std::vector<std::wstring> strings) {
        Value v;
        v.type = ValueType::MultiString;
        v.strings = std::move(strings);
        return v;
    }

    bool operator==(const Value&) const = default;
};

} // namespace registry
