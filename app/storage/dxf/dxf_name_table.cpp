/*
 * Maps names to values by hashing to a bucket and walking its chain with strcmp, so case counts.
 * Entries are neither moved nor removed before the destructor, so a key returned by Enter or
 * FindKey stays valid as long as the table. The values belong to the caller and are not freed
 * here.
 */
#include "app/storage/dxf/dxf_name_table.h"

#include <cstring>
#include <new>

// At least one bucket is made, as the hash is taken modulo the count.
DxfNameTable::DxfNameTable(unsigned bucketCount)
    : buckets_(new Entry*[bucketCount == 0 ? 1 : bucketCount]()), bucketCount_(bucketCount == 0 ? 1 : bucketCount) {}

DxfNameTable::~DxfNameTable() {
    for (unsigned i = 0; i < bucketCount_; ++i) {
        for (Entry* entry = buckets_[i]; entry != nullptr;) {
            Entry* next = entry->next;
            delete[] entry->key;
            delete entry;
            entry = next;
        }
    }
    delete[] buckets_;
}

std::uint32_t DxfNameTable::Hash(const char* name) {
    std::uint32_t h = 0;
    unsigned s = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        // Through signed char, bytes from 0x80 up are negative whether or not plain char is
        // signed.
        auto c = static_cast<std::int32_t>(static_cast<signed char>(*p));
        h ^= static_cast<std::uint32_t>(c) << s;
        s += 5;
        // The shifts run 0, 5, 10, 15, 20, then 25 - 24 = 1. "AB" gives 65 ^ (66 << 5) = 2049,
        // which is bucket 29 of 101.
        if (s > 24)
            s -= 24;
    }
    return h;
}

DxfNameTable::Entry* DxfNameTable::Lookup(const char* name) const {
    for (Entry* entry = buckets_[Hash(name) % bucketCount_]; entry != nullptr; entry = entry->next)
        if (std::strcmp(entry->key, name) == 0)
            return entry;
    return nullptr;
}

const char* DxfNameTable::Enter(const char* name, void* value, bool* added) {
    if (Entry* entry = Lookup(name)) {
        entry->value = value;
        if (added != nullptr)
            *added = false;
        return entry->key;
    }
    std::size_t length = std::strlen(name) + 1;
    auto* entry = new (std::nothrow) Entry{nullptr, new (std::nothrow) char[length], value};
    if (entry == nullptr || entry->key == nullptr) {
        delete entry;
        return nullptr;
    }
    std::memcpy(entry->key, name, length);
    Entry** link = &buckets_[Hash(name) % bucketCount_];
    while (*link != nullptr)
        link = &(*link)->next;
    *link = entry;
    if (added != nullptr)
        *added = true;
    return entry->key;
}

bool DxfNameTable::Find(const char* name, void** value) const {
    Entry* entry = Lookup(name);
    // An unknown name leaves *value untouched, so callers set it beforehand; a true result can
    // still come with a null value.
    if (entry != nullptr && value != nullptr)
        *value = entry->value;
    return entry != nullptr;
}

const char* DxfNameTable::FindKey(const char* name) const {
    Entry* entry = Lookup(name);
    return entry != nullptr ? entry->key : nullptr;
}
