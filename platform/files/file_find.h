// Wildcard listing of a device folder, as the device's FindFirstFile/FindNextFile give it: "*" and "?"
// match without regard to case, "*.*" also matches names without a dot, "." and ".." are never listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace files {

// File attributes with the device's bit values.
enum : std::uint32_t {
    kAttributeReadOnly = 0x01, // the owner may not write it
    kAttributeHidden = 0x02,   // a host name starting with "."
    kAttributeDirectory = 0x10,
    kAttributeArchive = 0x20, // every plain file
    kAttributeNormal = 0x80,  // never combined with others; unused here since files are archive
};
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// File time: 100-nanosecond ticks since 1 January 1601 UTC, as the device's FILETIME. Host times.
using FileTime = std::uint64_t;

struct FindData {
    std::wstring name; // the name alone, as it is on the host
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;    // 0 for folders
    FileTime creationTime = 0; // birth time where the host file system keeps one, else the change time
    FileTime lastAccessTime = 0;
    FileTime lastWriteTime = 0;
};

// Lists the entries of a device pattern ("\My Documents\*.csv", "\Geoids Data\*.geo", "gpx.txt")
// in case-insensitive name order. A pattern without wildcards finds that one entry. Empty when the
// folder is missing, the pattern leaves the root, or nothing matches.
std::vector<FindData> ListFiles(const std::wstring& devicePattern);

// First/next enumeration over ListFiles, for code written in that shape.
class FileFinder {
public:
    // Starts a listing; false when nothing matches.
    bool First(const std::wstring& devicePattern, FindData& data);
    // Gives the next entry; false after the last.
    bool Next(FindData& data);

private:
    std::vector<FindData> m_entries;
    size_t m_next = 0;
};

// Attributes, size and times of a host path (lstat's target for links); false when it does not exist.
bool ReadFindData(const std::string& hostPath, FindData& data);

// Converts between host time (seconds and nanoseconds since 1970) and file time.
FileTime ToFileTime(std::int64_t unixSeconds, std::int64_t nanoseconds);
void FromFileTime(FileTime fileTime, std::int64_t& unixSeconds, std::int64_t& nanoseconds);

} // namespace files
