// What the station dialogs show of a caster's stations: whole distances in kilometres or miles and
// the detail rows of one station. Kilometres unless the user locale measures the U.S. way.
#pragma once

#include "app/config/ntrip_station.h"

#include <string>
#include <utility>
#include <vector>

namespace ntrip_rows {

// "km", or "mi" when the measurement system is "1" (U.S.).
bool UsesMiles(const std::wstring& measurementSystem);
const wchar_t* UnitText(bool miles);
// Metres in the unit, made whole: plus 0.5, the fraction dropped (12.4 km is 12, 12.5 km is 13).
int WholeDistance(double metres, bool miles);
// The third cell: the number right-aligned in five characters, a blank and the unit ("   12 km").
std::wstring DistanceCell(int whole, bool miles);
// The twelve name and value rows of the details dialog, in order.
std::vector<std::pair<std::wstring, std::wstring>> DetailRows(const NtripStation& station, bool miles);
// Leading and trailing blanks removed, from the station's single-byte text.
std::wstring Trimmed(const char* text);

} // namespace ntrip_rows
