// How the device compares file names: without regard to case, with "*" and "?" wildcards.
#pragma once

#include <string>
#include <vector>

namespace files {

// Upper-cases the letters the device's file system folds (Latin, Greek, Cyrillic) so two names
// compare equal exactly when the device would see one file.
std::wstring FoldCase(const std::wstring& name);

// True when a name matches a pattern of "*" (any run) and "?" (one character), ignoring case.
// "*.*" matches every name, also one without a dot, as the device's listing does.
bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name);

// The name of the entry of a host folder that equals `name` ignoring case (the exact name first);
// empty when there is none.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name);

// Splits a device path into its components; false for ".." or a character a name cannot hold.
// "COM2:"-style device names become {"Devices", "COM2"}.
bool SplitDevicePath(const std::wstring& devicePath, std::vector<std::wstring>& components);

} // namespace files
