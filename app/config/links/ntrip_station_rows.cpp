/*
 * Turns station records into the texts the dialogs show. The dialog first picks the unit with
 * UsesMiles, then passes the same flag to the other functions, so that numbers and unit texts
 * match.
 */
#include "app/config/links/ntrip_station_rows.h"

#include "platform/text/code_page.h"
#include "platform/text/format.h"


namespace ntrip_rows {

namespace {

constexpr double kKilometresPerMetre = 0.001;
constexpr double kMilesPerMetre = 0.0006213699494949495;

std::wstring Text(const char* text) {
    return text::AnsiToWide(text);
}

std::wstring Number(const wchar_t* format, double value) {
    return text::Format(format, value);
}

} // namespace

bool UsesMiles(const std::wstring& measurementSystem) {
    return measurementSystem == L"1";
}

const wchar_t* UnitText(bool miles) {
    return miles ? L"mi" : L"km";
}

int WholeDistance(double metres, bool miles) {
    // Converted before rounding, so the result is whole in the shown unit: 20000 metres are 20 km,
    // or 12.43 miles and thus 12.
    const double inUnit = metres * (miles ? kMilesPerMetre : kKilometresPerMetre);
    return static_cast<int>(inUnit + 0.5);
}

std::wstring DistanceCell(int whole, bool miles) {
    // The width pads but does not cut, so a number of six digits makes the cell longer.
    return text::Format(L"%5ls %ls", text::Format(L"%d", whole).c_str(), UnitText(miles));
}

std::vector<std::pair<std::wstring, std::wstring>> DetailRows(const NtripStation& s, bool miles) {
    // `s.distance` must already be in the unit that `miles` names; nothing is converted here.
    const std::wstring distance = Number(L"%.0f", s.distance) + L" " + UnitText(miles);
    // Carrier values other than 0 and 1 read as "L1&L2", and a nonzero solution as "Network".
    return {
        {L"Station", Text(s.mountPoint)},
        {L"Name", Text(s.identifier)},
        {L"Distance", distance},
        {L"Format", Text(s.format)},
        {L"Network", Text(s.network)},
        {L"Carrier", s.carrier == 0 ? L"No" : s.carrier == 1 ? L"L1" : L"L1&L2"},
        {L"System", Text(s.navSystem)},
        {L"Latitude", Number(L"%.2f", s.latitude)},
        {L"Longitude", Number(L"%.2f", s.longitude)},
        {L"Country", Text(s.country)},
        {L"Solution", s.solution == 0 ? L"Single Base" : L"Network"},
        {L"NMEA", s.nmea == 0 ? L"No" : L"Yes"},
    };
}

std::wstring Trimmed(const char* text) {
    std::wstring wide = text::AnsiToWide(text);
    const std::size_t first = wide.find_first_not_of(L' ');
    // Empty or all-blank text has to leave here, since substr would throw with npos as its start.
    // For "  AB " the positions are 2 and 3, so two characters remain.
    if (first == std::wstring::npos)
        return L"";
    return wide.substr(first, wide.find_last_not_of(L' ') - first + 1);
}

} // namespace ntrip_rows
