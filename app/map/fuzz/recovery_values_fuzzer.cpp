// The values file of a line being logged: byte 0 gives the number of fields, the next bytes their
// types (7 or more is no type), the rest is the file. Values that read whole are written again by
// the file's writer and must read back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "app/map/recovery_values.h"
#include "tests/support/fuzz_check.h"

namespace {

bool SameValue(int type, const AttributeValue& a, const AttributeValue& b) {
    switch (type) {
    case 0:
        return std::wstring_view(a.text, wcsnlen(a.text, kAttributeTextLength)) ==
               std::wstring_view(b.text, wcsnlen(b.text, kAttributeTextLength));
    case 1:
        return std::memcmp(&a.number, &b.number, sizeof a.number) == 0;
    case 2:
        return a.logical == b.logical;
    case 3:
    case 5:
        return std::memcmp(a.date, b.date, sizeof a.date) == 0;
    case 4:
        return std::memcmp(a.dateTime, b.dateTime, sizeof a.dateTime) == 0;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int count = data[0] % (kAttributeSlots + 1);
    if (size < 1 + static_cast<size_t>(count))
        return 0;
    int types[kAttributeSlots];
    for (int k = 0; k < count; ++k)
        types[k] = data[1 + k] % 8;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1 + count, size - 1 - count);
    AttributeValues read{};
    if (!ParseRecoveryValues(file, types, count, read))
        return 0;
    AttributeValues again{};
    fuzz_support::Check(ParseRecoveryValues(FormatRecoveryValues(types, count, read), types, count, again));
    for (int k = 0; k < count; ++k)
        fuzz_support::Check(SameValue(types[k], read[k], again[k]));
    return 0;
}
