/*
 * Copies, compares and writes as WKT a three-axis system measured in one linear unit. The datum,
 * prime meridian and unit are borrowed: the class copies and compares their pointers and does not
 * free them, so they must outlive the system, while envelope and axes are held by value. Both WKT
 * methods end in one composer call, which gathers the texts of the borrowed objects under the
 * library lock.
 */
#include "coordinates/objects/geocentric_coordinate_system.h"

#include "coordinates/objects/tulm_internal.h"

namespace {
// One buffer serves the whole class, so a pointer from GetWKT keeps its text until the next GetWKT
// on an object of this type; copy it to keep it longer.
wchar_t s_WKT[tulm::WktBufferSize];
}

CTULMGeocentricCoordinateSystem::CTULMGeocentricCoordinateSystem() = default;

CTULMGeocentricCoordinateSystem::CTULMGeocentricCoordinateSystem(const CTULMGeocentricCoordinateSystem& other) =
    default;

CTULMGeocentricCoordinateSystem::~CTULMGeocentricCoordinateSystem() = default;

CTULMGeocentricCoordinateSystem&
CTULMGeocentricCoordinateSystem::operator=(const CTULMGeocentricCoordinateSystem& other) {
    AssignInfo(other);
    CopyEnvelope(m_Envelope, other.GetDefaultEnvelope());
    m_PrimeMeridian = other.GetPrimeMeridian();
    m_LinearUnit = other.GetLinearUnit();
    for (int i = 0; i < 3; ++i)
        CopyAxisInfo(m_Axes[i], other.GetAxis(i));
    m_Datum = other.GetHorizontalDatum();
    return *this;
}

// Two datum objects with the same values at different addresses make the systems unequal. Envelope
// and authority do not count.
unsigned char CTULMGeocentricCoordinateSystem::operator==(const CTULMGeocentricCoordinateSystem& other) const {
    return tulm::CompareNames(m_Name, other.m_Name) == 0 && m_PrimeMeridian == other.m_PrimeMeridian &&
                   m_LinearUnit == other.m_LinearUnit && EqualAxisInfo(m_Axes[0], other.m_Axes[0]) &&
                   EqualAxisInfo(m_Axes[1], other.m_Axes[1]) && EqualAxisInfo(m_Axes[2], other.m_Axes[2]) &&
                   m_Datum == other.m_Datum
               ? 1
               : 0;
}

unsigned char CTULMGeocentricCoordinateSystem::operator!=(const CTULMGeocentricCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

const CS_AxisInfo* CTULMGeocentricCoordinateSystem::GetAxis(int index) const {
    return index >= 0 && index < 3 ? static_cast<const CS_AxisInfo*>(m_Axes[index]) : nullptr;
}

const CS_Unit* CTULMGeocentricCoordinateSystem::GetUnits(int) const {
    return m_LinearUnit;
}

void CTULMGeocentricCoordinateSystem::SetAxis(int index, const CS_AxisInfo* axis) {
    if (index >= 0 && index < 3)
        CopyAxisInfo(m_Axes[index], axis);
}

void CTULMGeocentricCoordinateSystem::SetDefaultEnvelope(const PT_Envelope* envelope) {
    CopyEnvelope(m_Envelope, envelope);
}

const wchar_t* CTULMGeocentricCoordinateSystem::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

// The meridian gets a null unit, which selects degrees, because the system's linear unit cannot
// express an angle.
wchar_t* CTULMGeocentricCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return tulm::ComposeSystem(L"GEOCCS", m_Name,
                               {m_Datum != nullptr ? m_Datum->GetWKT() : nullptr,
                                m_PrimeMeridian != nullptr ? m_PrimeMeridian->GetWKT(nullptr) : nullptr,
                                m_LinearUnit != nullptr ? m_LinearUnit->GetWKT() : nullptr},
                               m_Axes, 3, buffer, limit);
}
