// Where each object of a ".mif" starts, so that a rewrite can carry the header and every object
// it does not change byte for byte: style clauses, object types, z and text as they were read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MifObjectSpans {
    int64_t headerEnd = 0;       // the first object's line, or the file's end
    std::vector<int64_t> starts; // one an object line, in file order
    int64_t end = 0;             // the file's size
    bool collections = false;    // a COLLECTION line: its parts share one record
};

// Scans the .mif at `path` (a device path in the ANSI code page); false when it cannot be read or
// has no Data line.
bool FindMifObjectSpans(const char* path, MifObjectSpans& spans);
