/*
 * Copies and compares points of up to three ordinates, and wraps one such record in a class.
 * Conversions from a plain record go through CopyCoordinatePoint and comparisons through
 * EqualCoordinatePoint, so the null and count rules sit in those two functions. Copies between
 * wrappers take the whole record instead.
 */
#include "coordinates/values/coordinate_point.h"

PT_CoordinatePoint::PT_CoordinatePoint() : Ord{0.0, 0.0, 0.0}, Count(0) {}

PT_CoordinatePoint::~PT_CoordinatePoint() = default;

int CopyCoordinatePoint(PT_CoordinatePoint* destination, const PT_CoordinatePoint* source) {
    // Tested before the first write, so a refused copy leaves the destination as it was.
    if (destination == nullptr || source == nullptr || source->Count > 3)
        return 0;
    destination->Count = source->Count;
    // Ordinates past the count keep their old values: copying (7, 8) over (1, 2, 3) leaves 3 in
    // the last place, with a count of 2.
    for (int i = 0; i < source->Count; ++i)
        destination->Ord[i] = source->Ord[i];
    return 1;
}

int EqualCoordinatePoint(const PT_CoordinatePoint* a, const PT_CoordinatePoint* b) {
    if (a == nullptr || b == nullptr || a->Count != b->Count)
        return 0;
    // A count read from outside may be out of range; never look past the three ordinates.
    const int n = a->Count < 3 ? a->Count : 3;
    // No tolerance is applied, and a NaN ordinate makes a point unequal even to itself.
    for (int i = 0; i < n; ++i)
        if (a->Ord[i] != b->Ord[i])
            return 0;
    return 1;
}

CWOSPCoordinatePoint::CWOSPCoordinatePoint() = default;

CWOSPCoordinatePoint::CWOSPCoordinatePoint(double x, double y) {
    m_Point.Ord[0] = x;
    m_Point.Ord[1] = y;
    m_Point.Count = 2;
}

CWOSPCoordinatePoint::CWOSPCoordinatePoint(double x, double y, double z) {
    m_Point.Ord[0] = x;
    m_Point.Ord[1] = y;
    m_Point.Ord[2] = z;
    m_Point.Count = 3;
}

CWOSPCoordinatePoint::CWOSPCoordinatePoint(const PT_CoordinatePoint& source) {
    CopyCoordinatePoint(&m_Point, &source);
}

// The record starts out empty, so a null source also leaves a count of 0.
CWOSPCoordinatePoint::CWOSPCoordinatePoint(const PT_CoordinatePoint* source) {
    CopyCoordinatePoint(&m_Point, source);
}

CWOSPCoordinatePoint::CWOSPCoordinatePoint(const CWOSPCoordinatePoint& other) : m_Point(other.m_Point) {}

CWOSPCoordinatePoint::~CWOSPCoordinatePoint() = default;

CWOSPCoordinatePoint& CWOSPCoordinatePoint::operator=(const CWOSPCoordinatePoint& other) {
    m_Point = other.m_Point;
    return *this;
}

CWOSPCoordinatePoint& CWOSPCoordinatePoint::operator=(const PT_CoordinatePoint& source) {
    CopyCoordinatePoint(&m_Point, &source);
    return *this;
}

// The result of the copy is dropped; a caller who must know about a refusal should call
// CopyCoordinatePoint directly.
CWOSPCoordinatePoint& CWOSPCoordinatePoint::operator=(const PT_CoordinatePoint* source) {
    CopyCoordinatePoint(&m_Point, source);
    return *this;
}

unsigned char CWOSPCoordinatePoint::operator==(const PT_CoordinatePoint& other) const {
    return EqualCoordinatePoint(&m_Point, &other) ? 1 : 0;
}

unsigned char CWOSPCoordinatePoint::operator==(const PT_CoordinatePoint* other) const {
    return EqualCoordinatePoint(&m_Point, other) ? 1 : 0;
}

unsigned char CWOSPCoordinatePoint::operator!=(const PT_CoordinatePoint& other) const {
    return EqualCoordinatePoint(&m_Point, &other) ? 0 : 1;
}

// A null pointer counts as different, so this returns 1 for it.
unsigned char CWOSPCoordinatePoint::operator!=(const PT_CoordinatePoint* other) const {
    return EqualCoordinatePoint(&m_Point, other) ? 0 : 1;
}

int CWOSPCoordinatePoint::Resize(int n) {
    if (n > 3)
        return 0;
    // Growing exposes what is already stored: a point built from x and y and resized to 3 has a z
    // of 0.0.
    m_Point.Count = n;
    return 1;
}
