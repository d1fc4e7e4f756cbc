/*
 * Copies calibration points field by field and manages the array that owns them through raw
 * pointers. Indexed reads and RemoveAt share the bounds check in GetAt, which ends the process on
 * a bad index.
 */
#include "app/coordsys/localisation/logged_reference.h"

#include <cstdio>
#include <cstdlib>

const CKLGRRuntimeClass CKLGRLoggedReference::classCKLGRLoggedReference = {"CKLGRLoggedReference"};

const CKLGRRuntimeClass* CKLGRLoggedReference::GetRuntimeClass() const {
    return &classCKLGRLoggedReference;
}

void CKLGRLoggedReference::Copy(const CKLGRLoggedReference& other) {
    if (&other == this)
        return;
    m_name = other.m_name;
    m_use = other.m_use;
    m_local = other.m_local;
    m_gnss = other.m_gnss;
    m_horizontalResidual = other.m_horizontalResidual;
    m_verticalResidual = other.m_verticalResidual;
    m_horizontalRms = other.m_horizontalRms;
    m_verticalRms = other.m_verticalRms;
}

int CKLGRLoggedReferenceArray::Add(CKLGRLoggedReference* point) {
    m_points.push_back(point);
    return GetSize() - 1;
}

CKLGRLoggedReference* CKLGRLoggedReferenceArray::GetAt(int index) const {
    if (index < 0 || index >= GetSize()) {
        std::fprintf(stderr, "CKLGRLoggedReferenceArray: index %d outside 0 to %d\n", index, GetSize() - 1);
        std::abort();
    }
    return m_points[static_cast<std::size_t>(index)];
}

void CKLGRLoggedReferenceArray::RemoveAt(int index) {
    // GetAt comes first so that a bad index aborts before the erase; it does not free the point
    // itself, hence the delete.
    delete GetAt(index);
    m_points.erase(m_points.begin() + index);
}

void CKLGRLoggedReferenceArray::DeleteAll() {
    for (CKLGRLoggedReference* point : m_points)
        delete point;
    // Swapping with a temporary releases the capacity too, which clear() would keep.
    std::vector<CKLGRLoggedReference*>().swap(m_points);
}
