// The text side of the coordinate-system catalogue: system names read from WKT, their three levels
// ("group/datum/projection", the projection level itself may hold "/"), the fixed texts of the
// default and the new system, the projection classes a list entry may use, the distance units and
// the cuts that turn one listed WKT into another. All of it works on text only.
//
// Levels of a name: "A" has none; "A/B" is group A, datum B, and the projection level
// "Latitude/Longitude" (a geographic system); "A/B/C/D" is group A, datum B, projection "C/D".
#pragma once

#include <string>
#include <vector>

class CS_CoordinateSystem;

namespace coordsys {

// The projection level of a geographic system, and the group the default system is shown under.
inline constexpr const wchar_t* kLatitudeLongitude = L"Latitude/Longitude";
inline constexpr const wchar_t* kWgs84Name = L"WGS 84";
inline constexpr const wchar_t* kWgs84Group = L"World Geodetic System";
inline constexpr const wchar_t* kUserGroup = L"USER";
inline constexpr const wchar_t* kNewDatumName = L"NEW";
inline constexpr const wchar_t* kEllipsoidDatum = L"Ellipsoid";

// The default WGS 84 system, the catalogue's entry 0 (285 characters).
extern const wchar_t* const kDefaultSystemWkt;
// The system New... starts from (278 characters); its datum "NEW" is not yet named.
extern const wchar_t* const kNewSystemWkt;

// The 24 projection class names a list entry may carry, index 0 "Latitude/Longitude".
inline constexpr int kProjectionClassCount = 24;
extern const wchar_t* const kProjectionClasses[kProjectionClassCount];
// Index of a class name (exact, case-sensitive) or -1.
int ProjectionClassIndex(const std::wstring& className);

// The text between the first two double quotes; empty without a second quote or when they touch.
std::wstring GetSystemName(const std::wstring& wkt);
std::wstring GetGroupLevel(const std::wstring& name);
std::wstring GetDatumLevel(const std::wstring& name);
std::wstring GetGroupAndDatumLevels(const std::wstring& name);
std::wstring GetProjectionLevel(const std::wstring& name);
// "World Geodetic System/WGS 84/Latitude/Longitude" inside a composed name becomes "WGS 84".
std::wstring ShortenWgs84Name(const std::wstring& name);
// The group a name is listed under: its group level, "World Geodetic System" for "WGS 84".
std::wstring ListedGroup(const std::wstring& name);

// The vertical datum named in a WKT (VERT_DATUM["name"...), or `current` when there is none.
std::wstring VerticalDatumName(const std::wstring& wkt, const std::wstring& current);
// The horizontal datum named in a listed WKT: after the first DATUM[" up to the next ",; empty
// when nothing lies between.
std::wstring ListDatumName(const std::wstring& wkt);

// Replaces every occurrence of `from` (not empty) by `to`.
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to);
// Whole-text comparison without regard to case.
bool EqualNoCase(const std::wstring& a, const std::wstring& b);

// The geographic system of a projected list entry: its name becomes `groupAndDatum` and the
// projected wrapping and the projection with its parameters are cut, the vertical part kept.
std::wstring DeriveGeographicWkt(const std::wstring& wkt, const std::wstring& groupAndDatum);
// Radian geographic units of a listed entry become degrees.
std::wstring RadiansToDegrees(const std::wstring& wkt);

// The distance-unit setting (0 metres, 1 feet, 2 US survey feet; anything else metres).
struct DistanceUnit {
    const wchar_t* name;
    double metresPerUnit;
};
DistanceUnit DistanceUnitFor(int setting);

// Whether the engine can start on a system: geographic, projected, fitted horizontal, geocentric,
// or a compound of one of the first three over a vertical or fitted vertical system.
bool IsSupportedSystem(const CS_CoordinateSystem* system);

} // namespace coordsys
