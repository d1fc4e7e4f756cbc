/*
 * Stores a named longitude in radians and writes it as PRIMEM in degrees or in a unit the caller
 * passes.
 */
#include "coordinates/objects/prime_meridian.h"

#include "coordinates/objects/tulm_internal.h"

namespace {
wchar_t s_WKT[tulm::WktBufferSize];
}

CTULMPrimeMeridian::CTULMPrimeMeridian() = default;

CTULMPrimeMeridian::CTULMPrimeMeridian(const CTULMPrimeMeridian& other) = default;

CTULMPrimeMeridian::~CTULMPrimeMeridian() = default;

CTULMPrimeMeridian& CTULMPrimeMeridian::operator=(const CTULMPrimeMeridian& other) {
    AssignInfo(other);
    m_Longitude = other.GetLongitude();
    return *this;
}

// Compares by value, unlike the geographic and geocentric systems, which compare the address of
// their meridian.
unsigned char CTULMPrimeMeridian::operator==(const CTULMPrimeMeridian& other) const {
    return tulm::CompareNames(m_Name, other.m_Name) == 0 && tulm::Near(m_Longitude, other.m_Longitude) ? 1 : 0;
}

unsigned char CTULMPrimeMeridian::operator!=(const CTULMPrimeMeridian& other) const {
    return *this == other ? 0 : 1;
}

const wchar_t* CTULMPrimeMeridian::GetWKT(const CS_Unit* unit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize, unit);
}

wchar_t* CTULMPrimeMeridian::FormatWKT(wchar_t* buffer, int limit, const CS_Unit* unit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    // The unit's factor is radians per unit. A longitude of 1.5707963 is written as 90 with a null
    // unit, and as 100 with a factor of 0.015707963.
    const double longitude = unit != nullptr ? m_Longitude / unit->GetIUnitsPerUnit() : m_Longitude * 57.29577951308232;
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"PRIMEM[\"").Text(m_Name).Text(L"\",").Number(longitude).Text(L"]");
    return wkt.Finish(buffer, limit);
}
