// The geoids the vertical-datum list offers beside the built-in models "EGM84" and "MN75" and the
// ellipsoid: one entry per ".geo" file of "Geoids Data" beside the program's top folder, on the main
// store or, when it holds none, on the first or second storage card (only the first place with a
// match counts).
#pragma once

#include <string>
#include <vector>

namespace coordsys {

inline constexpr const wchar_t* kBuiltInGeoids[2] = {L"EGM84", L"MN75"};

// A geoid file's entry: its name with every ".geo" taken out, or every ".GEO" when it has none.
std::wstring GeoidEntryName(const std::wstring& fileName);
// The entries of the geoid files found, in file-name order.
std::vector<std::wstring> GeoidFileEntries();

} // namespace coordsys
