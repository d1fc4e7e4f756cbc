/*
 * Supplies the shared defaults of the interface tree: a plain reference counter, unit factors
 * forwarded to the linear or angular getter, and null-tolerant type queries.
 */
#include "coordinates/objects/cs_interfaces.h"

// Casting away const selects the other overload, so an override of that one serves both.
int CS_Info::AddRef() const {
    return const_cast<CS_Info*>(this)->AddRef();
}

int CS_Info::AddRef() {
    // Post-increment: a new object's first call returns 0 and leaves 1.
    return m_RefCount++;
}

int CS_Info::Release() const {
    return const_cast<CS_Info*>(this)->Release();
}

// The count may go below zero: objects belong to their factory, never to their reference count.
int CS_Info::Release() {
    return m_RefCount--;
}

int CS_Info::GetRefCount() const {
    return m_RefCount;
}

double CS_LinearUnit::GetIUnitsPerUnit() const {
    return GetMetersPerUnit();
}

double CS_AngularUnit::GetIUnitsPerUnit() const {
    return GetRadiansPerUnit();
}

double CS_CoordinateSystem::GetAzimuth() const {
    return 0.0;
}

int CS_CoordinateSystem::GetSystemTypeEx() const {
    return GetSystemType();
}

int CS_CoordinateSystem::GetSafeSystemType(const CS_CoordinateSystem* system) {
    return system != nullptr ? system->GetSystemType() : 0;
}

int CS_CoordinateSystem::GetSafeHeightType(const CS_CoordinateSystem* system) {
    // A null system's 0 equals TULM_HT_NONE, so callers cannot tell it from a horizontal system.
    return system != nullptr ? system->GetHeightType() : 0;
}

int CS_CoordinateSystem::GetSafeSystemTypeEx(const CS_CoordinateSystem* system) {
    return system != nullptr ? system->GetSystemTypeEx() : 0;
}
