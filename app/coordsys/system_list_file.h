// The coordinate-system list files ("Predefined.csl", "User.csl"): one WKT a line in the ANSI code
// page, each line ending with ";" and a line feed, at most 2047 bytes with its terminator. Reading
// takes off a line feed (or CR LF) and then one ";", so a CR LF-edited list or a last line without
// terminator keeps its whole WKT; a line too long for the device's 2048-byte buffer is skipped, as
// it never was a whole system there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace coordsys {

inline constexpr size_t kMaxListLineBytes = 2047;

// The lines of list-file bytes, terminators taken off (blank lines kept as empty texts).
std::vector<std::wstring> SplitListLines(std::string_view bytes);
// The lines of a list file; false (no lines) when it does not open.
bool ReadListFile(const std::wstring& devicePath, std::vector<std::wstring>& lines);
// Rewrites a list file whole through a temporary file: each line, then ";" and a line feed. False,
// with the old file left, when a line would not fit the line limit or the write fails.
bool WriteListFile(const std::wstring& devicePath, const std::vector<std::wstring>& lines);

} // namespace coordsys
