/*
 * Manages a system of one to three axes in which the current dimension decides how many of the
 * three axis slots count. Reading, comparing, assigning and writing stop at that dimension,
 * whereas SetAxis reaches every slot, so axes may be filled before or after SetDimension. Datum
 * and unit are borrowed pointers.
 */
#include "coordinates/objects/local_coordinate_system.h"

#include "coordinates/objects/tulm_internal.h"

namespace {
wchar_t s_WKT[tulm::WktBufferSize];
}

CTULMLocalCoordinateSystem::CTULMLocalCoordinateSystem() = default;

CTULMLocalCoordinateSystem::CTULMLocalCoordinateSystem(const CTULMLocalCoordinateSystem& other) = default;

CTULMLocalCoordinateSystem::~CTULMLocalCoordinateSystem() = default;

CTULMLocalCoordinateSystem& CTULMLocalCoordinateSystem::operator=(const CTULMLocalCoordinateSystem& other) {
    AssignInfo(other);
    CopyEnvelope(m_Envelope, other.GetDefaultEnvelope());
    m_Unit = other.m_Unit;
    // The dimension must be set before the loop, which uses it as its bound. With a
    // two-dimensional source, slots 0 and 1 are copied and slot 2 keeps its former axis, which
    // GetAxis hides until the dimension is 3.
    SetDimension(other.GetDimension());
    for (int i = 0; i < m_Dimension; ++i)
        CopyAxisInfo(m_Axes[i], other.GetAxis(i));
    m_Datum = other.GetLocalDatum();
    return *this;
}

unsigned char CTULMLocalCoordinateSystem::operator==(const CTULMLocalCoordinateSystem& other) const {
    // Equal dimensions are established first, so the loop bound below fits both systems.
    if (m_Unit != other.m_Unit || m_Dimension != other.m_Dimension || m_Datum != other.m_Datum)
        return 0;
    for (int i = 0; i < m_Dimension; ++i)
        if (!EqualAxisInfo(m_Axes[i], other.m_Axes[i]))
            return 0;
    return 1;
}

unsigned char CTULMLocalCoordinateSystem::operator!=(const CTULMLocalCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

const CS_AxisInfo* CTULMLocalCoordinateSystem::GetAxis(int index) const {
    return index >= 0 && index < m_Dimension ? static_cast<const CS_AxisInfo*>(m_Axes[index]) : nullptr;
}

const CS_Unit* CTULMLocalCoordinateSystem::GetUnits(int) const {
    return m_Unit;
}

// Keeping the dimension within 1 to 3 keeps loops over m_Axes inside the array and the system type
// at 1000, 2000 or 3000.
void CTULMLocalCoordinateSystem::SetDimension(int dimension) {
    if (dimension >= 1 && dimension <= 3)
        m_Dimension = dimension;
}

void CTULMLocalCoordinateSystem::SetAxis(int index, const CS_AxisInfo* axis) {
    if (index >= 0 && index < 3)
        CopyAxisInfo(m_Axes[index], axis);
}

void CTULMLocalCoordinateSystem::SetDefaultEnvelope(const PT_Envelope* envelope) {
    CopyEnvelope(m_Envelope, envelope);
}

// Takes the lock that FormatWKT takes again, so the mutex must allow the same thread to lock it
// twice.
const wchar_t* CTULMLocalCoordinateSystem::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

wchar_t* CTULMLocalCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return tulm::ComposeSystem(
        L"LOCAL_CS", m_Name,
        {m_Datum != nullptr ? m_Datum->GetWKT() : nullptr, m_Unit != nullptr ? m_Unit->GetWKT() : nullptr}, m_Axes,
        m_Dimension, buffer, limit);
}
