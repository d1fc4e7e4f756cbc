/*
 * Keeps a vertical system as one axis held by value and two borrowed pointers, to a unit and to a
 * datum, and writes it as WKT. Copies share those pointers and equality compares them, so the unit
 * and datum must outlive the systems that use them, and two datums built separately with the same
 * content count as different. For the text, each part is fetched from its own object and then
 * joined.
 */
#include "coordinates/objects/vertical_coordinate_system.h"

#include "coordinates/objects/datums.h"
#include "coordinates/objects/tulm_internal.h"

namespace {
wchar_t s_WKT[tulm::WktBufferSize];
}

CTULMVerticalCoordinateSystem::CTULMVerticalCoordinateSystem() = default;

CTULMVerticalCoordinateSystem::CTULMVerticalCoordinateSystem(const CTULMVerticalCoordinateSystem& other) = default;

CTULMVerticalCoordinateSystem::~CTULMVerticalCoordinateSystem() = default;

CTULMVerticalCoordinateSystem& CTULMVerticalCoordinateSystem::operator=(const CTULMVerticalCoordinateSystem& other) {
    AssignInfo(other);
    CopyEnvelope(m_Envelope, other.GetDefaultEnvelope());
    m_Unit = other.GetVerticalUnit();
    CopyAxisInfo(m_Axis, other.GetAxis(0));
    m_Datum = other.GetVerticalDatum();
    return *this;
}

unsigned char CTULMVerticalCoordinateSystem::operator==(const CTULMVerticalCoordinateSystem& other) const {
    return m_Unit == other.m_Unit && EqualAxisInfo(m_Axis, other.m_Axis) && m_Datum == other.m_Datum ? 1 : 0;
}

unsigned char CTULMVerticalCoordinateSystem::operator!=(const CTULMVerticalCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

const CS_AxisInfo* CTULMVerticalCoordinateSystem::GetAxis(int index) const {
    return index == 0 ? static_cast<const CS_AxisInfo*>(m_Axis) : nullptr;
}

const CS_Unit* CTULMVerticalCoordinateSystem::GetUnits(int) const {
    return m_Unit;
}

int CTULMVerticalCoordinateSystem::GetHeightType() const {
    // A system without a datum has no height type, and this test also keeps the next line from
    // reading through null.
    if (m_Datum == nullptr)
        return TULM_HT_NONE;
    return m_Datum->GetDatumType() == TULM_DT_VERTICAL_ELLIPSOIDAL ? TULM_HT_ELLIPSOIDAL : TULM_HT_OTHER;
}

void CTULMVerticalCoordinateSystem::SetAxis(int index, const CTULMAxisInfo* axis) {
    if (index == 0 && axis != nullptr)
        m_Axis = *axis;
}

const wchar_t* CTULMVerticalCoordinateSystem::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

wchar_t* CTULMVerticalCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    // The lock must cover the whole composition: the part texts lie in shared buffers that another
    // thread could rewrite before they are copied.
    tulm::Guard guard(tulm::LibraryMutex());
    const CS_Unit* unit = GetUnits(0);
    return tulm::ComposeSystem(
        L"VERT_CS", m_Name,
        {m_Datum != nullptr ? m_Datum->GetWKT() : nullptr, unit != nullptr ? unit->GetWKT() : nullptr, m_Axis.GetWKT()},
        nullptr, 0, buffer, limit);
}
