/*
 * Assigns, compares and writes as WKT an ellipsoid given by two numbers. GetWKT fills one static
 * buffer shared by all ellipsoids, so its text must be used or copied before the next call. A
 * horizontal datum embeds that text in its own while holding the same mutex.
 */
#include "coordinates/objects/ellipsoid.h"

#include "coordinates/objects/tulm_internal.h"

namespace {
wchar_t s_WKT[tulm::WktBufferSize];
}

CTULMEllipsoid::CTULMEllipsoid() = default;

CTULMEllipsoid::CTULMEllipsoid(const CTULMEllipsoid& other) = default;

CTULMEllipsoid::~CTULMEllipsoid() = default;

CTULMEllipsoid& CTULMEllipsoid::operator=(const CTULMEllipsoid& other) {
    AssignInfo(other);
    m_SemiMajorAxis = other.GetSemiMajorAxis();
    m_InverseFlattening = other.GetInverseFlattening();
    return *this;
}

unsigned char CTULMEllipsoid::operator==(const CTULMEllipsoid& other) const {
    // Neighbouring doubles near 6378137 lie about 9.3e-10 apart, so under an absolute tolerance of
    // 1e-12 axes of that size match only when they are identical.
    return tulm::CompareNames(m_Name, other.m_Name) == 0 && tulm::Near(m_SemiMajorAxis, other.m_SemiMajorAxis) &&
                   tulm::Near(m_InverseFlattening, other.m_InverseFlattening)
               ? 1
               : 0;
}

unsigned char CTULMEllipsoid::operator!=(const CTULMEllipsoid& other) const {
    return *this == other ? 0 : 1;
}

const wchar_t* CTULMEllipsoid::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

wchar_t* CTULMEllipsoid::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    wkt.Text(L"SPHEROID[\"").Text(m_Name).Text(L"\",").Number(m_SemiMajorAxis).Text(L",");
    wkt.Number(m_InverseFlattening).Text(L"]");
    return wkt.Finish(buffer, limit);
}
