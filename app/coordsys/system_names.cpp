/*
 * Reads and rewrites coordinate-system WKT and slash-separated names by searching for fixed pieces
 * of text, without parsing the brackets. The cuts therefore depend on exact spelling and on the
 * order of the WKT's parts. A name taken from the first quotes of a WKT is what the level
 * functions split and what the derivation of a geographic system replaces. The last function
 * differs: it looks at built system objects and their types, not at text.
 */
#include "app/coordsys/system_names.h"

#include <cwctype>

#include "coordinates/objects/cs_interfaces.h"

namespace coordsys {

// The first quoted text equals kWgs84Name, so GetSystemName on this WKT gives the one name that
// ListedGroup treats specially.
const wchar_t* const kDefaultSystemWkt =
    L"COMPD_CS[\"WGS 84\",GEOGCS[\"\",DATUM[\"WGS 84\",SPHEROID[\"WGS 84\",6378137,298.257223563] ,TOWGS84[0, 0, "
    L"0, 0, 0, 0, 0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degrees\",0.0174532925199433],AXIS[\"Long\",East],AXIS[\"Lat\","
    L"North]],VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";

const wchar_t* const kNewSystemWkt =
    L"COMPD_CS[\"USER\",GEOGCS[\"\",DATUM[\"NEW\",SPHEROID[\"USER\",6378137,298.257223563] ,TOWGS84[0, 0, 0, 0, 0, "
    L"0, 0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degrees\",0.0174532925199433],AXIS[\"Long\",East],AXIS[\"Lat\",North]],"
    L"VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";

// The position in this table is the index ProjectionClassIndex returns, so reordering changes
// those numbers. With fewer texts than kProjectionClassCount the remaining entries would be null
// pointers, which the string comparison cannot take.
const wchar_t* const kProjectionClasses[kProjectionClassCount] = {
    L"Latitude/Longitude",
    L"Cassini_Soldner",
    L"Hotine_Oblique_Mercator",
    L"Krovak",
    L"Lambert_Conformal_Conic_1SP",
    L"Lambert_Conformal_Conic_2SP",
    L"Lambert_Conformal_Conic_2SP_Belgium",
    L"Lambert_Conformal_Conic_27",
    L"Oblique_Mercator",
    L"Oblique_Mercator_27",
    L"Oblique_Mercator_83",
    L"Oblique_Mercator_HD72",
    L"Oblique_Stereographic",
    L"Oblique_Stereographic_RD2000",
    L"Oblique_Stereographic_RD2004",
    L"Oblique_Stereographic_SP1930",
    L"Oblique_Stereographic_SP1970",
    L"Stereographic",
    L"Transverse_Mercator",
    L"Transverse_Mercator_27",
    L"Transverse_Mercator_34",
    L"Transverse_Mercator_Alaska_27",
    L"Transverse_Mercator_GGRS87",
    L"Transverse_Mercator_OSTN02",
};

int ProjectionClassIndex(const std::wstring& className) {
    for (int i = 0; i < kProjectionClassCount; ++i)
        if (className == kProjectionClasses[i])
            return i;
    return -1;
}

std::wstring GetSystemName(const std::wstring& wkt) {
    const size_t open = wkt.find(L'"');
    if (open == std::wstring::npos)
        return {};
    const size_t close = wkt.find(L'"', open + 1);
    if (close == std::wstring::npos || close == open + 1)
        return {};
    return wkt.substr(open + 1, close - open - 1);
}

std::wstring GetGroupLevel(const std::wstring& name) {
    const size_t first = name.find(L'/');
    return first == std::wstring::npos ? std::wstring() : name.substr(0, first);
}

// In "A/B/C/D" the slashes are at 1 and 3, so one character from position 2 is taken: "B". Without
// a second slash the rest of the name is the datum.
std::wstring GetDatumLevel(const std::wstring& name) {
    const size_t first = name.find(L'/');
    if (first == std::wstring::npos)
        return {};
    const size_t second = name.find(L'/', first + 1);
    return second == std::wstring::npos ? name.substr(first + 1) : name.substr(first + 1, second - first - 1);
}

// A name without any slash gives an empty text, while "A/B" comes back unchanged and "A/B/C/D" is
// cut to "A/B".
std::wstring GetGroupAndDatumLevels(const std::wstring& name) {
    const size_t first = name.find(L'/');
    if (first == std::wstring::npos)
        return {};
    const size_t second = name.find(L'/', first + 1);
    return second == std::wstring::npos ? name : name.substr(0, second);
}

std::wstring GetProjectionLevel(const std::wstring& name) {
    const size_t first = name.find(L'/');
    if (first == std::wstring::npos)
        return {};
    const size_t second = name.find(L'/', first + 1);
    return second == std::wstring::npos ? std::wstring(kLatitudeLongitude) : name.substr(second + 1);
}

std::wstring ShortenWgs84Name(const std::wstring& name) {
    return ReplaceAll(name, L"World Geodetic System/WGS 84/Latitude/Longitude", kWgs84Name);
}

// "WGS 84" holds no slash, so GetGroupLevel alone would give it an empty group.
std::wstring ListedGroup(const std::wstring& name) {
    return name == kWgs84Name ? std::wstring(kWgs84Group) : GetGroupLevel(name);
}

// An empty name between the quotes is returned as empty, not as `current`. The fallback also
// applies when the closing quote is missing or the WKT itself begins with VERT_DATUM.
std::wstring VerticalDatumName(const std::wstring& wkt, const std::wstring& current) {
    const size_t start = wkt.find(L"VERT_DATUM[\"");
    if (start == std::wstring::npos || start < 1)
        return current;
    // 12 is the length of VERT_DATUM[" and must change with the searched text.
    const size_t text = start + 12;
    const size_t close = wkt.find(L'"', text);
    if (close == std::wstring::npos)
        return current;
    return wkt.substr(text, close - text);
}

std::wstring ListDatumName(const std::wstring& wkt) {
    // This text also matches the end of VERT_DATUM[", so the horizontal datum is found only
    // because it stands before the vertical part in a compound WKT.
    const size_t start = wkt.find(L"DATUM[\"");
    if (start == std::wstring::npos)
        return {};
    const size_t text = start + 7;
    const size_t close = wkt.find(L"\",", text);
    if (close == std::wstring::npos || close == text)
        return {};
    return wkt.substr(text, close - text);
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
    if (from.empty())
        return text;
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again: "WGS 84" can become "World Geodetic System/WGS 84" without looping forever.
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    // Characters are compared one by one through towlower, so which letters outside ASCII match
    // depends on the current C locale.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

// For COMPD_CS["A/B/C",PROJCS["x",GEOGCS[...],PROJECTION[...],...],VERT_CS[...]] the result is
// COMPD_CS["A/B",GEOGCS[...],VERT_CS[...]]. The name is replaced wherever its text occurs, not
// only at the front. Each cut is made only when both of its ends are found.
std::wstring DeriveGeographicWkt(const std::wstring& wkt, const std::wstring& groupAndDatum) {
    std::wstring text = ReplaceAll(wkt, GetSystemName(wkt), groupAndDatum);
    const size_t projcs = text.find(L",PROJCS");
    // Cutting from the comma up to GEOGCS removes the opening of PROJCS with its name; the comma
    // put back separates the two parts again.
    if (projcs != std::wstring::npos) {
        const size_t geogcs = text.find(L"GEOGCS", projcs);
        if (geogcs != std::wstring::npos)
            text.replace(projcs, geogcs - projcs, L",");
    }
    const size_t projection = text.find(L",PROJECTION");
    // This cut runs up to VERT_CS and so also takes the bracket that closed PROJCS. Together with
    // the first cut it keeps the brackets balanced.
    if (projection != std::wstring::npos) {
        const size_t vertical = text.find(L"VERT_CS", projection);
        if (vertical != std::wstring::npos)
            text.replace(projection, vertical - projection, L",");
    }
    return text;
}

// Only this exact spelling is matched, and no other number in the WKT is converted.
std::wstring RadiansToDegrees(const std::wstring& wkt) {
    return ReplaceAll(wkt, L"UNIT[\"Radians\",1]", L"UNIT[\"Degrees\",0.0174532925199433]");
}

DistanceUnit DistanceUnitFor(int setting) {
    switch (setting) {
    case 1:
        return {L"Feet", 0.3048};
    case 2:
        // The factor as the system writes it, not 1200/3937 worked out here.
        return {L"US feet", 0.30480060960122};
    default:
        return {L"Meters", 1.0};
    }
}

bool IsSupportedSystem(const CS_CoordinateSystem* system) {
    if (system == nullptr)
        return false;
    switch (system->GetSystemType()) {
    case TULM_ST_GEOGRAPHIC:
    case TULM_ST_PROJECTED:
    case TULM_ST_FITTED_HORIZONTAL:
    case TULM_ST_GEOCENTRIC:
        return true;
    case TULM_ST_COMPOUND: {
        const auto* compound = dynamic_cast<const CS_CompoundCoordinateSystem*>(system);
        if (compound == nullptr)
            return false;
        // Both parts must fit: a geocentric system is accepted alone but not as a head, and a
        // compound inside a compound is refused.
        const int head = CS_CoordinateSystem::GetSafeSystemType(compound->GetHeadCS());
        const int tail = CS_CoordinateSystem::GetSafeSystemType(compound->GetTailCS());
        return (head == TULM_ST_GEOGRAPHIC || head == TULM_ST_PROJECTED || head == TULM_ST_FITTED_HORIZONTAL) &&
               (tail == TULM_ST_VERTICAL || tail == TULM_ST_FITTED_VERTICAL);
    }
    default:
        return false;
    }
}

} // namespace coordsys
