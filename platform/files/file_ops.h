// File and folder operations on device paths ("\My Documents\job.csv"), each mapped into the device
// root and resolved without regard to case. Results follow the device's conventions: true on
// success, false on failure (a missing file, a path leaving the root, a host error).
#pragma once

#include "platform/files/file_find.h"

#include <cstdint>
#include <string>

namespace files {

// True when the path names an existing file or folder.
bool PathExists(const std::wstring& devicePath);
// True when the path names an existing file (not a folder).
bool FileExists(const std::wstring& devicePath);
// True when the path names an existing folder.
bool FolderExists(const std::wstring& devicePath);

// The attribute bits of file_find.h, or kInvalidAttributes when the path does not exist.
std::uint32_t GetFileAttributes(const std::wstring& devicePath);

// The size of a file in bytes; false for a missing file or a folder.
bool GetFileSize(const std::wstring& devicePath, std::uint64_t& size);

// Reads the times of a file or folder (host times; any pointer may be null).
bool GetFileTimes(const std::wstring& devicePath, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite);
// Sets the access and write times (a null pointer leaves that time); the host keeps no settable
// creation time, so there is none to set.
bool SetFileTimes(const std::wstring& devicePath, const FileTime* lastAccess, const FileTime* lastWrite);

// Creates one folder; false when it exists already or its parent is missing.
bool CreateFolder(const std::wstring& devicePath);
// Creates the folder and every missing parent; true when it exists as a folder afterwards.
bool CreateFolders(const std::wstring& devicePath);
// Removes an empty folder.
bool RemoveFolder(const std::wstring& devicePath);

// Deletes a file; false for a folder or a missing file.
bool DeleteFile(const std::wstring& devicePath);

// Copies a file with its mode and its last write time. The copy is written through a temporary file, so an
// existing target stays whole when the copy fails. With failIfExists an existing target fails.
bool CopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists);

// Moves or renames a file or folder; false when the target exists. A file moved to another
// host file system is copied and then deleted.
bool MoveFile(const std::wstring& from, const std::wstring& to);

// Renames a file onto another name in the same folder, replacing a file there in one step (the
// device's MoveFileEx with MOVEFILE_REPLACE_EXISTING); false for a folder or a missing source.
bool ReplaceFile(const std::wstring& from, const std::wstring& to);

// A test seam: while one lives, the `failingCall`-th CopyFile from its start (1 the first) fails
// before it writes anything, as a full card would; the others copy. Tests run as root, where
// permissions cannot make a copy fail.
class ScopedCopyFault {
public:
    explicit ScopedCopyFault(int failingCall);
    ~ScopedCopyFault();
    ScopedCopyFault(const ScopedCopyFault&) = delete;
    ScopedCopyFault& operator=(const ScopedCopyFault&) = delete;
};

} // namespace files
