// Calibration points: a position measured with the receiver paired with the coordinates the same
// mark has in the local grid, and the array that owns them.
#pragma once

#include "coordinates/transform/engine/geo_pos.h"

#include <string>
#include <vector>

// The dynamic type record of a calibration class: its name, nothing more (points are neither
// created by record nor serialised).
struct CKLGRRuntimeClass {
    const char* m_lpszClassName;
};

class CKLGRLoggedReference {
public:
    // Which fits a point takes part in (m_use).
    enum Use { UseNone = 0, UseVertical = 1, UseHorizontal = 2, UseBoth = 3 };
    // A residual of this value means the point took no part in the last fit.
    static constexpr double kNoResidual = -1.0;

    // Horizontal use, empty name, both positions at the position type's own default
    // (6378137, 0, 0): code that makes a point from scratch clears them itself.
    CKLGRLoggedReference() = default;
    CKLGRLoggedReference(const CKLGRLoggedReference& other) { Copy(other); }
    CKLGRLoggedReference& operator=(const CKLGRLoggedReference& other) = delete;
    virtual ~CKLGRLoggedReference() = default;

    virtual const CKLGRRuntimeClass* GetRuntimeClass() const;
    // Takes over every field of the other point.
    virtual void Copy(const CKLGRLoggedReference& other);

    std::wstring m_name;
    int m_use = UseHorizontal;
    // Easting, northing and height in the units of the job's base system.
    CKRAVGeoPos m_local;
    // Kept by the pages in the job's base system; in the copies handed to the local-grid
    // computation the WGS 84 position: latitude and longitude in radians, height in metres.
    CKRAVGeoPos m_gnss;
    double m_horizontalResidual = 0.0;
    double m_verticalResidual = 0.0;
    // Precision of the GNSS measurement in metres; shown and saved, not used by the fit.
    double m_horizontalRms = 0.0;
    double m_verticalRms = 0.0;

    static const CKLGRRuntimeClass classCKLGRLoggedReference;
};

// Owns its points: each element is a point made with new and deleted by the array.
class CKLGRLoggedReferenceArray {
public:
    CKLGRLoggedReferenceArray() = default;
    CKLGRLoggedReferenceArray(const CKLGRLoggedReferenceArray&) = delete;
    CKLGRLoggedReferenceArray& operator=(const CKLGRLoggedReferenceArray&) = delete;
    virtual ~CKLGRLoggedReferenceArray() { DeleteAll(); }

    int GetSize() const { return static_cast<int>(m_points.size()); }
    int GetCapacity() const { return static_cast<int>(m_points.capacity()); }
    // Takes ownership and appends; the new element's index.
    int Add(CKLGRLoggedReference* point);
    // Element index; an index outside 0 to GetSize() - 1 is a programming error (it aborts).
    CKLGRLoggedReference* GetAt(int index) const;
    CKLGRLoggedReference* operator[](int index) const { return GetAt(index); }
    // Deletes the element at a valid index; later elements move down by one.
    void RemoveAt(int index);
    // Deletes every element (null entries skipped) in index order and frees the storage.
    void DeleteAll();

private:
    std::vector<CKLGRLoggedReference*> m_points;
};
