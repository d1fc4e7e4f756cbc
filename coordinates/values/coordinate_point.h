// The coordinate point of the value library: a plain record of up to three ordinates and its wrapper.
//
// The library has no state, no files and no threads: every function below is safe to call from any
// thread on records that thread owns.
#pragma once

#include "wosp_export.h"

// Up to three ordinates, x (or latitude), y (or longitude), z (or height). Ordinates at and beyond
// Count travel with whole-record copies but are ignored by comparisons and by the count-based copy.
struct WOSP_API PT_CoordinatePoint {
    PT_CoordinatePoint();
    PT_CoordinatePoint(const PT_CoordinatePoint&) = default;
    PT_CoordinatePoint& operator=(const PT_CoordinatePoint&) = default;
    virtual ~PT_CoordinatePoint();

    double Ord[3];
    int Count; // 0 to 3
};

extern "C" {
// Copies the count and that many ordinates; 0 for a null pointer or a source count above 3.
WOSP_API int CopyCoordinatePoint(PT_CoordinatePoint* destination, const PT_CoordinatePoint* source);
// 1 when both exist, the counts agree and the ordinates below the count are exactly equal.
WOSP_API int EqualCoordinatePoint(const PT_CoordinatePoint* a, const PT_CoordinatePoint* b);
}

// Wrapper over one PT_CoordinatePoint; passes wherever the record is expected.
class WOSP_API CWOSPCoordinatePoint {
public:
    CWOSPCoordinatePoint();
    CWOSPCoordinatePoint(double x, double y);
    CWOSPCoordinatePoint(double x, double y, double z);
    // A source with a count above 3 leaves the point empty (count 0).
    CWOSPCoordinatePoint(const PT_CoordinatePoint& source);
    CWOSPCoordinatePoint(const PT_CoordinatePoint* source);
    CWOSPCoordinatePoint(const CWOSPCoordinatePoint& other);
    virtual ~CWOSPCoordinatePoint();

    CWOSPCoordinatePoint& operator=(const CWOSPCoordinatePoint& other);
    // A failed count-based copy leaves the point unchanged.
    CWOSPCoordinatePoint& operator=(const PT_CoordinatePoint& source);
    CWOSPCoordinatePoint& operator=(const PT_CoordinatePoint* source);

    unsigned char operator==(const PT_CoordinatePoint& other) const;
    unsigned char operator==(const PT_CoordinatePoint* other) const;
    unsigned char operator!=(const PT_CoordinatePoint& other) const;
    unsigned char operator!=(const PT_CoordinatePoint* other) const;

    operator PT_CoordinatePoint*() { return &m_Point; }
    operator const PT_CoordinatePoint*() const { return &m_Point; }

    int GetSize() const { return m_Point.Count; }
    // Sets the count; 0 and nothing changed when n is above 3. Ordinates are not touched.
    int Resize(int n);

    // Ordinate i, not validated: callers keep i below 3.
    double& operator[](int i) { return m_Point.Ord[i]; }
    const double& operator[](int i) const { return m_Point.Ord[i]; }

private:
    PT_CoordinatePoint m_Point;
};
