// Small file and path helper of the library, made on the caller's stack for a few calls.
// Paths are device paths (backslashes or slashes, "\My Documents\x"); the file operations map them
// into the device root before touching the host file system.
#pragma once

#include "krav_export.h"

#include <cstdio>
#include <string>

class KRAV_API CKRAVFileUtil {
public:
    CKRAVFileUtil() : m_chunkSize(1024) {}
    virtual ~CKRAVFileUtil() {}

    // The text after the last backslash or slash; the whole path when it has neither.
    std::wstring GetFileName(const std::wstring& path) const;
    // The path up to and including its last separator (empty without one); keepDrive 0 drops
    // everything up to and including the first colon.
    std::wstring GetDirectory(const std::wstring& path, int keepDrive) const;
    // The file name's text after its last dot; empty without a dot or with the dot last.
    std::wstring GetExtension(const std::wstring& path) const;
    // The file name without its last extension and that dot.
    std::wstring GetFileTitle(const std::wstring& path) const;
    std::wstring Concat(const std::wstring& a, const std::wstring& b) const { return a + b; }
    // directory + name, with a backslash between them unless the directory is empty or ends in one.
    std::wstring Join(const std::wstring& directory, const std::wstring& name) const;

    // 1 when the file's status can be read.
    int Exists(const std::wstring& path) const;
    // 1 when the file was removed, 0 when the file system refused.
    int Delete(const std::wstring& path) const;
    // Closes an open stream; 0 when closing failed.
    int Close(FILE* file) const;
    // Copies source to destination in pieces of at most chunkSize bytes; 0 when the destination
    // exists or either file cannot be opened.
    int Copy(const std::wstring& source, const std::wstring& destination, int chunkSize) const;

    int m_chunkSize;
};

namespace krav {
// Maps a device path to a host path inside the device root; false for a path that leaves it.
KRAV_API bool DeviceToHost(const std::wstring& devicePath, std::string& hostPath);
} // namespace krav
