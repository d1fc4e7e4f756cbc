// A streaming XML reader over libxml2's push parser, for large files read from outside (the
// OpenStreetMap layers). Qt-free. The caller supplies the bytes through a ByteSource, which is
// read in chunks of kChunkSize, and receives the start and end of every element, with its local
// name and attributes, in document order. Text, comments and processing instructions are not
// reported.
//
// The parser is set up for files from outside: no network access, no DTD loading, no entity
// substitution (declarations are not even kept, so a reference to anything but the predefined
// entities is never expanded: without an external subset it makes the document ill-formed, with
// one it reads as nothing), and libxml2's size limits stay in force. The encoding is libxml2's to
// find (byte-order mark or declaration); names and values come out as UTF-8. Parse diagnostics are
// not printed: the first one is kept for the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xml {

// The attributes of one element, valid while its start is reported.
class SaxAttributes {
public:
    SaxAttributes(const char** raw, int count) : raw_(raw), count_(count) {}
    // Copies the value of the attribute of this local name in no namespace into `value` (which
    // keeps its capacity from call to call); false, with `value` untouched, when there is none.
    // Character and predefined entity references are resolved.
    bool Find(std::string_view localName, std::string& value) const;
    int Count() const { return count_; }

    // Attribute `index` (below Count()) as libxml2 hands it on, for readers that walk the list
    // once instead of searching it per name: its local name, whether it is in a namespace, and its
    // raw value, in which "&#38;" stands for each "&" that a reference gave (Decode resolves it).
    const char* LocalName(int index) const { return raw_[5 * index]; }
    bool InNamespace(int index) const { return raw_[5 * index + 2] != nullptr; }
    std::string_view RawValue(int index) const {
        const char* const* attribute = raw_ + 5 * index;
        return {attribute[3], static_cast<std::size_t>(attribute[4] - attribute[3])};
    }
    // A raw value as Find gives it, into `value` (which keeps its capacity).
    static void Decode(std::string_view raw, std::string& value);

private:
    const char** raw_; // libxml2's five pointers per attribute
    int count_;
};

class SaxHandler {
public:
    virtual ~SaxHandler() = default;
    virtual void StartElement(std::string_view localName, const SaxAttributes& attributes) = 0;
    virtual void EndElement(std::string_view localName) = 0;
};

// Where the bytes come from. Read is called from the parsing thread only.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills up to `count` bytes; the number filled, 0 at the end of the input, -1 when reading
    // failed (or was stopped), which ends the parse as a failure.
    virtual long Read(char* buffer, std::size_t count) = 0;
};

inline constexpr std::size_t kChunkSize = 64 * 1024;

// Parses the whole input; true when it was read to its end and is well formed. Elements reported
// before a failure stay reported. `error`, when given, receives the first diagnostic.
bool ParseSax(ByteSource& source, SaxHandler& handler, std::string* error = nullptr);

} // namespace xml
