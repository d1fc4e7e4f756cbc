/*
 * Fills a LocatorData and reads its texts back: names, labels and values all pass through Copy,
 * which cuts and terminates them, and count is both the number of entries in use and the index of
 * the next free one.
 */
#include "app/devices/locator_record.h"

#include <cwchar>

namespace {

void Copy(wchar_t (&field)[128], std::wstring_view text) {
    // The last place belongs to the terminator: 130 characters keep 127, with the zero at index
    // 127.
    const std::size_t n = text.size() < 127 ? text.size() : 127;
    text.copy(field, n);
    field[n] = L'\0';
}

} // namespace

namespace locator_record {

void Clear(LocatorData& record) {
    record = LocatorData{};
}

void SetName(LocatorData& record, std::wstring_view name) {
    Copy(record.name, name);
}

bool Add(LocatorData& record, std::wstring_view label, std::wstring_view value) {
    if (record.count < 0 || record.count >= kMaxEntries)
        return false;
    LocatorData::Entry& entry = record.entries[record.count++];
    Copy(entry.label, label);
    Copy(entry.value, value);
    return true;
}

void SetValue(LocatorData& record, int index, std::wstring_view value) {
    if (index >= 0 && index < kMaxEntries)
        Copy(record.entries[index].value, value);
}

std::wstring Text(const wchar_t (&field)[128]) {
    return std::wstring(field, wcsnlen(field, 128));
}

} // namespace locator_record
