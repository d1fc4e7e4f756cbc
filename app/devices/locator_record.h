// Filling a locator's record: entries and the name are cut to the record's 127 characters, and at most
// 50 entries are kept.
#pragma once

#include "app/devices/locator_data.h"

#include <string>
#include <string_view>

namespace locator_record {

inline constexpr int kMaxEntries = 50;

void Clear(LocatorData& record);
void SetName(LocatorData& record, std::wstring_view name);
// Adds one entry; false (nothing added) when all 50 are in use.
bool Add(LocatorData& record, std::wstring_view label, std::wstring_view value);
// Replaces the value of entry `index` (0 to count - 1).
void SetValue(LocatorData& record, int index, std::wstring_view value);
// A label, value or name as text, up to its terminator.
std::wstring Text(const wchar_t (&field)[128]);

} // namespace locator_record
