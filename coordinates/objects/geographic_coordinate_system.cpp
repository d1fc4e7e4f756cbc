/*
 * Holds a two-axis system whose coordinates are angles, and turns it into WKT. Setters store
 * borrowed pointers to datum, prime meridian and angular unit, which must stay alive as long as
 * the system uses them. Equality rests on those addresses and the axes, and the WKT is assembled
 * from the borrowed objects' own texts, so a later change to one of them shows in the next WKT.
 */
#include "coordinates/objects/geographic_coordinate_system.h"

#include "coordinates/objects/tulm_internal.h"

namespace {
wchar_t s_WKT[tulm::WktBufferSize];
}

CTULMGeographicCoordinateSystem::CTULMGeographicCoordinateSystem() = default;

CTULMGeographicCoordinateSystem::CTULMGeographicCoordinateSystem(const CTULMGeographicCoordinateSystem& other) =
    default;

CTULMGeographicCoordinateSystem::~CTULMGeographicCoordinateSystem() = default;

// Afterwards both systems share the same datum, meridian and unit objects; envelope and axes
// become separate copies.
CTULMGeographicCoordinateSystem&
CTULMGeographicCoordinateSystem::operator=(const CTULMGeographicCoordinateSystem& other) {
    AssignInfo(other);
    CopyEnvelope(m_Envelope, other.GetDefaultEnvelope());
    m_PrimeMeridian = other.GetPrimeMeridian();
    m_AngularUnit = other.GetAngularUnit();
    for (int i = 0; i < 2; ++i)
        CopyAxisInfo(m_Axes[i], other.GetAxis(i));
    m_Datum = other.GetHorizontalDatum();
    return *this;
}

unsigned char CTULMGeographicCoordinateSystem::operator==(const CTULMGeographicCoordinateSystem& other) const {
    return m_PrimeMeridian == other.m_PrimeMeridian && m_AngularUnit == other.m_AngularUnit &&
                   EqualAxisInfo(m_Axes[0], other.m_Axes[0]) && EqualAxisInfo(m_Axes[1], other.m_Axes[1]) &&
                   m_Datum == other.m_Datum
               ? 1
               : 0;
}

unsigned char CTULMGeographicCoordinateSystem::operator!=(const CTULMGeographicCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

const CS_AxisInfo* CTULMGeographicCoordinateSystem::GetAxis(int index) const {
    return index >= 0 && index < 2 ? static_cast<const CS_AxisInfo*>(m_Axes[index]) : nullptr;
}

// The index is ignored, as both axes share one unit. The result is null until SetAngularUnit has
// been called.
const CS_Unit* CTULMGeographicCoordinateSystem::GetUnits(int) const {
    return m_AngularUnit;
}

// The conversion belongs to the datum, so systems that share a datum report the same one. The
// index is not checked, and without a datum the result is null.
const CS_WGS84ConversionInfo* CTULMGeographicCoordinateSystem::GetWGS84ConversionInfo(int) const {
    return m_Datum != nullptr ? m_Datum->GetWGS84Parameters() : nullptr;
}

void CTULMGeographicCoordinateSystem::SetAxis(int index, const CS_AxisInfo* axis) {
    if (index >= 0 && index < 2)
        CopyAxisInfo(m_Axes[index], axis);
}

void CTULMGeographicCoordinateSystem::SetDefaultEnvelope(const PT_Envelope* envelope) {
    CopyEnvelope(m_Envelope, envelope);
}

const wchar_t* CTULMGeographicCoordinateSystem::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

// The lock is held from the nested GetWKT calls until the composer has finished, because the
// meridian's text lies in a static buffer that another thread could otherwise overwrite before it
// is read.
wchar_t* CTULMGeographicCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    // The prime meridian is written in degrees, not in the system's angular unit: the reader, GDAL
    // and ESRI projection files all take PRIMEM in degrees, so a grad system written in grads would
    // come back with its meridian moved.
    return tulm::ComposeSystem(L"GEOGCS", m_Name,
                               {m_Datum != nullptr ? m_Datum->GetWKT() : nullptr,
                                m_PrimeMeridian != nullptr ? m_PrimeMeridian->GetWKT(nullptr) : nullptr,
                                m_AngularUnit != nullptr ? m_AngularUnit->GetWKT() : nullptr},
                               m_Axes, 2, buffer, limit);
}
