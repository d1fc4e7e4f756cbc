// The file modes the device's formats use, one helper per mode, on device paths:
// - binary: bytes unchanged;
// - ANSI text: bytes in the ANSI code page, "\n" written as CR LF, a CR before LF dropped on reading
//   (a lone CR stays); the wide forms convert through platform/text's ANSI code page;
// - wide text: UTF-16LE with the same line-end rule, a byte-order mark written only when the format
//   has one and skipped on reading when present.
// Whole-file writes go through a temporary file and a rename, so a failed write leaves the old file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace files {

// Binary.
bool ReadBinaryFile(const std::wstring& devicePath, std::string& bytes);
bool WriteBinaryFile(const std::wstring& devicePath, std::string_view bytes);

// ANSI text line ends: "\n" -> CR LF for writing; CR LF -> "\n" for reading.
std::string ToAnsiTextBytes(std::string_view text);
std::string FromAnsiTextBytes(std::string_view bytes);
bool ReadAnsiTextFile(const std::wstring& devicePath, std::string& text);
bool WriteAnsiTextFile(const std::wstring& devicePath, std::string_view text);
// The same for wide text; a character the code page lacks becomes "?" and sets *defaultUsed.
bool ReadAnsiTextFile(const std::wstring& devicePath, std::wstring& text);
bool WriteAnsiTextFile(const std::wstring& devicePath, std::wstring_view text, bool* defaultUsed = nullptr);

// Wide text, encoded by platform/text: characters beyond U+FFFF become surrogate pairs, an unpaired
// surrogate is kept as that code unit both ways, an odd last byte reads as U+FFFD.
std::string ToWideTextBytes(std::wstring_view text, bool byteOrderMark);
std::wstring FromWideTextBytes(std::string_view bytes, bool* hadByteOrderMark = nullptr);
bool ReadWideTextFile(const std::wstring& devicePath, std::wstring& text, bool* hadByteOrderMark = nullptr);
bool WriteWideTextFile(const std::wstring& devicePath, std::wstring_view text, bool byteOrderMark);

// Opens a device path as a C stream with a C-runtime mode: "r", "w" or "a", optionally "+", then "b"
// for binary or "t" (the default, as on the device) for ANSI text with the line-end rule above.
// Null when the path leaves the root, the mode is not one of these, or the host open fails.
// In text mode ftell/fseek positions are exact at the start and the end of the file; elsewhere
// seek only to positions the stream gave (the rule of the device's C runtime).
FILE* OpenFile(const std::wstring& devicePath, const char* mode);

// Closes an OpenFile stream when it goes out of scope.
struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr)
            std::fclose(file);
    }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

} // namespace files
