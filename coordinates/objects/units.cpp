/*
 * Holds, copies, compares and prints units of length and angle, each a name with one conversion
 * factor. Both classes take the same path: GetWKT locks the library and has FormatWKT write into
 * the buffer of its class, and FormatWKT leaves the composing to one local helper. The text GetWKT
 * returns is therefore overwritten by the next GetWKT call on a unit of the same class.
 */
#include "coordinates/objects/units.h"

#include "coordinates/objects/tulm_internal.h"

namespace {
// Kept apart so that a linear and an angular unit's text can be read at the same time.
wchar_t s_LinearWKT[tulm::WktBufferSize];
wchar_t s_AngularWKT[tulm::WktBufferSize];

wchar_t* FormatUnit(const wchar_t* name, double factor, wchar_t* buffer, int limit) {
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"UNIT[\"").Text(name).Text(L"\",").Number(factor).Text(L"]");
    return wkt.Finish(buffer, limit);
}
} // namespace

CTULMLinearUnit::CTULMLinearUnit() = default;

CTULMLinearUnit::CTULMLinearUnit(const CTULMLinearUnit& other) = default;

CTULMLinearUnit::~CTULMLinearUnit() = default;

CTULMLinearUnit& CTULMLinearUnit::operator=(const CTULMLinearUnit& other) {
    AssignInfo(other);
    m_MetersPerUnit = other.GetMetersPerUnit();
    return *this;
}

unsigned char CTULMLinearUnit::operator==(const CTULMLinearUnit& other) const {
    // 0.3048 and 0.3048006096 differ by about 6.1e-7, far above the tolerance, so these two feet
    // stay distinct.
    return tulm::Near(m_MetersPerUnit, other.m_MetersPerUnit) ? 1 : 0;
}

unsigned char CTULMLinearUnit::operator!=(const CTULMLinearUnit& other) const {
    return *this == other ? 0 : 1;
}

const wchar_t* CTULMLinearUnit::GetWKT(const CS_Unit*) const {
    // FormatUnit takes the lock again, which works because the mutex is recursive.
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_LinearWKT, tulm::WktBufferSize);
}

wchar_t* CTULMLinearUnit::FormatWKT(wchar_t* buffer, int limit) const {
    return FormatUnit(m_Name, m_MetersPerUnit, buffer, limit);
}

CTULMAngularUnit::CTULMAngularUnit() = default;

CTULMAngularUnit::CTULMAngularUnit(const CTULMAngularUnit& other) = default;

CTULMAngularUnit::~CTULMAngularUnit() = default;

CTULMAngularUnit& CTULMAngularUnit::operator=(const CTULMAngularUnit& other) {
    AssignInfo(other);
    m_RadiansPerUnit = other.GetRadiansPerUnit();
    return *this;
}

unsigned char CTULMAngularUnit::operator==(const CTULMAngularUnit& other) const {
    return tulm::Near(m_RadiansPerUnit, other.m_RadiansPerUnit) ? 1 : 0;
}

unsigned char CTULMAngularUnit::operator!=(const CTULMAngularUnit& other) const {
    return *this == other ? 0 : 1;
}

const wchar_t* CTULMAngularUnit::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_AngularWKT, tulm::WktBufferSize);
}

wchar_t* CTULMAngularUnit::FormatWKT(wchar_t* buffer, int limit) const {
    return FormatUnit(m_Name, m_RadiansPerUnit, buffer, limit);
}
