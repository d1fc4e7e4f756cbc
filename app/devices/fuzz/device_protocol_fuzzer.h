// One protocol fed an arbitrary byte stream as its reader thread feeds it: every frame it completes is
// parsed, and every record published must hold its invariants.
#pragma once

#include "app/devices/device_texts.h"
#include "app/devices/locator_data.h"
#include "tests/support/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace device_fuzz {

// Exactly one terminator within a record text's 128 characters, at most 127 in use.
inline bool Terminated(const wchar_t (&text)[128]) {
    return wcsnlen(text, 128) <= 127;
}

template <class Protocol, class Check> void Feed(const std::uint8_t* data, std::size_t size, Check check) {
    Protocol protocol(DeviceTexts::English());
    // One record, as the reader thread keeps one: the parser clears it for every frame.
    static typename Protocol::Record record;
    for (std::size_t i = 0; i < size; ++i)
        if (protocol.Feed(data[i]) && protocol.Parse(record))
            check(record);
}

// A locator's record: 0 to `limit` entries, every text ended within its 128 characters, and the entries
// past the count left empty.
inline void CheckLocatorRecord(const LocatorData& record, int limit) {
    fuzz_support::Check(record.count >= 0 && record.count <= limit);
    fuzz_support::Check(Terminated(record.name));
    for (int i = 0; i < 50; ++i) {
        const LocatorData::Entry& entry = record.entries[i];
        fuzz_support::Check(Terminated(entry.label) && Terminated(entry.value));
        if (i >= record.count)
            fuzz_support::Check(entry.label[0] == L'\0' && entry.value[0] == L'\0');
    }
}

} // namespace device_fuzz
