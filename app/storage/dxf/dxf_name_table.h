// A chained hash table from names to one pointer-sized value; its stored keys serve as interned names.
#pragma once

#include <cstdint>

class DxfNameTable {
public:
    explicit DxfNameTable(unsigned bucketCount);
    ~DxfNameTable();
    DxfNameTable(const DxfNameTable&) = delete;
    DxfNameTable& operator=(const DxfNameTable&) = delete;

    // Enters the name with the value (a known name gets its value replaced). Returns the stored key, or null
    // when memory ran out; *added tells whether the name was new.
    const char* Enter(const char* name, void* value, bool* added = nullptr);
    // True when the name exists; *value gets its value.
    bool Find(const char* name, void** value) const;
    const char* FindKey(const char* name) const;

    // Bytes as signed 8-bit values, each XORed in shifted by 0, 5, 10 ... wrapping past 24.
    static std::uint32_t Hash(const char* name);

private:
    struct Entry {
        Entry* next;
        char* key;
        void* value;
    };
    Entry* Lookup(const char* name) const;

    Entry** buckets_;
    unsigned bucketCount_;
};
