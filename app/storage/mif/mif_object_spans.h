// Where each object of a ".mif" starts and ends, so that a rewrite can carry the header and every
// object it does not change byte for byte: style clauses, object types, z and text as they were
// read. The parts of a COLLECTION are objects of their own that share the collection's record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MifObjectSpans {
    int64_t headerEnd = 0;                 // the first object's or collection's line, or the file's end
    std::vector<int64_t> starts;           // one an object line, in file order
    std::vector<int64_t> ends;             // where each object's lines end: the next object or collection line
    std::vector<int> collections;          // each object's collection (into collectionStarts), -1 for none
    std::vector<int64_t> collectionStarts; // each COLLECTION line
    int64_t end = 0;                       // the file's size
};

// Scans the .mif at `path` (a device path in the ANSI code page); false when it cannot be read or
// has no Data line.
bool FindMifObjectSpans(const char* path, MifObjectSpans& spans);
