#include "coordinates/objects/compound_coordinate_system.h"

#include <cwchar>

#include "coordinates/objects/tulm_internal.h"

namespace {
wchar_t s_WKT[tulm::WktBufferSize];
}

CTULMCompoundCoordinateSystem::CTULMCompoundCoordinateSystem() = default;

CTULMCompoundCoordinateSystem::CTULMCompoundCoordinateSystem(const CTULMCompoundCoordinateSystem& other) = default;

CTULMCompoundCoordinateSystem::~CTULMCompoundCoordinateSystem() = default;

CTULMCompoundCoordinateSystem& CTULMCompoundCoordinateSystem::operator=(const CTULMCompoundCoordinateSystem& other) {
    AssignInfo(other);
    m_Head = other.GetHeadCS();
    m_Tail = other.GetTailCS();
    return *this;
}

unsigned char CTULMCompoundCoordinateSystem::operator==(const CTULMCompoundCoordinateSystem& other) const {
    return tulm::CompareNames(m_Name, other.m_Name) == 0 && m_Head == other.m_Head && m_Tail == other.m_Tail ? 1 : 0;
}

unsigned char CTULMCompoundCoordinateSystem::operator!=(const CTULMCompoundCoordinateSystem& other) const {
    return *this == other ? 0 : 1;
}

// The forwarders answer null or 0 for a missing part; the factory never builds such a system, but
// a program that assembles one itself must not crash on it.
const PT_Envelope* CTULMCompoundCoordinateSystem::GetDefaultEnvelope() const {
    return m_Head != nullptr ? m_Head->GetDefaultEnvelope() : nullptr;
}

const CS_AxisInfo* CTULMCompoundCoordinateSystem::GetAxis(int index) const {
    if (index == 0 || index == 1)
        return m_Head != nullptr ? m_Head->GetAxis(index) : nullptr;
    if (index == 2)
        return m_Tail != nullptr ? m_Tail->GetAxis(0) : nullptr;
    return nullptr;
}

const CS_Unit* CTULMCompoundCoordinateSystem::GetUnits(int index) const {
    if (index == 2)
        return m_Tail != nullptr ? m_Tail->GetUnits(0) : nullptr;
    return m_Head != nullptr ? m_Head->GetUnits(index) : nullptr;
}

int CTULMCompoundCoordinateSystem::GetHeightType() const {
    return CS_CoordinateSystem::GetSafeHeightType(m_Tail);
}

double CTULMCompoundCoordinateSystem::GetAzimuth() const {
    return m_Head != nullptr ? m_Head->GetAzimuth() : 0.0;
}

int CTULMCompoundCoordinateSystem::GetSystemTypeEx() const {
    return CS_CoordinateSystem::GetSafeSystemType(m_Head) + 1002;
}

const wchar_t* CTULMCompoundCoordinateSystem::GetWKT(const CS_Unit*) const {
    tulm::Guard guard(tulm::LibraryMutex());
    return FormatWKT(s_WKT, tulm::WktBufferSize);
}

wchar_t* CTULMCompoundCoordinateSystem::FormatWKT(wchar_t* buffer, int limit) const {
    tulm::Guard guard(tulm::LibraryMutex());
    wchar_t scratch[tulm::WktBufferSize];
    tulm::WktComposer wkt(scratch);
    // Each part's text is copied before the next GetWKT, so parts of one class do not overwrite
    // each other.
    wkt.Text(L"COMPD_CS[\"").Text(m_Name).Text(L"\",");
    if (m_Head != nullptr)
        wkt.Text(m_Head->GetWKT());
    wkt.Text(L",");
    if (m_Tail != nullptr)
        wkt.Text(m_Tail->GetWKT());
    wkt.Text(L"]");
    if (!wkt.Fits(limit)) {
        // The message names 2048, the size of the buffers the program keeps, whatever the limit.
        wchar_t message[64];
        std::swprintf(message, 64, L"WKT length: %d > 2048", wkt.Length());
        tulm::ShowMessage(message);
    }
    return wkt.Finish(buffer, limit);
}
