/*
 * Keeps a box as a minimum and a maximum corner, and copies, compares, builds, orders and tests
 * it. Set and NormalizeEnveloppe give both corners the same count and put the smaller ordinate in
 * the minimum. PointInEnveloppe relies on that order and does not check it, so corners copied in
 * from a record may need NormalizeEnveloppe first.
 */
#include "coordinates/values/envelope.h"

#include <utility>

int CopyEnvelope(PT_Envelope* destination, const PT_Envelope* source) {
    if (destination == nullptr || source == nullptr)
        return 0;
    // Whole records are assigned, so ordinates past the count travel too, and a count above 3 is
    // not refused as it is in CopyCoordinatePoint.
    destination->MinCP = source->MinCP;
    destination->MaxCP = source->MaxCP;
    return 1;
}

int EqualEnvelope(const PT_Envelope* a, const PT_Envelope* b) {
    if (a == nullptr || b == nullptr)
        return 0;
    return EqualCoordinatePoint(&a->MinCP, &b->MinCP) && EqualCoordinatePoint(&a->MaxCP, &b->MaxCP) ? 1 : 0;
}

CWOSPEnvelope::CWOSPEnvelope() = default;

CWOSPEnvelope::CWOSPEnvelope(const PT_Envelope& source) {
    CopyEnvelope(&m_Envelope, &source);
}

CWOSPEnvelope::CWOSPEnvelope(const PT_Envelope* source) {
    CopyEnvelope(&m_Envelope, source);
}

CWOSPEnvelope::CWOSPEnvelope(const CWOSPCoordinatePoint& a, const CWOSPCoordinatePoint& b) {
    Set(a, b);
}

CWOSPEnvelope::CWOSPEnvelope(const CWOSPEnvelope& other) : m_Envelope(other.m_Envelope) {}

CWOSPEnvelope::~CWOSPEnvelope() = default;

CWOSPEnvelope& CWOSPEnvelope::operator=(const CWOSPEnvelope& other) {
    m_Envelope = other.m_Envelope;
    return *this;
}

CWOSPEnvelope& CWOSPEnvelope::operator=(const PT_Envelope& source) {
    CopyEnvelope(&m_Envelope, &source);
    return *this;
}

CWOSPEnvelope& CWOSPEnvelope::operator=(const PT_Envelope* source) {
    CopyEnvelope(&m_Envelope, source);
    return *this;
}

unsigned char CWOSPEnvelope::operator==(const PT_Envelope& other) const {
    return EqualEnvelope(&m_Envelope, &other) ? 1 : 0;
}

unsigned char CWOSPEnvelope::operator==(const PT_Envelope* other) const {
    return EqualEnvelope(&m_Envelope, other) ? 1 : 0;
}

unsigned char CWOSPEnvelope::operator!=(const PT_Envelope& other) const {
    return EqualEnvelope(&m_Envelope, &other) ? 0 : 1;
}

// A null pointer compares as different and gives 1.
unsigned char CWOSPEnvelope::operator!=(const PT_Envelope* other) const {
    return EqualEnvelope(&m_Envelope, other) ? 0 : 1;
}

// Counts are held to 0..3 here so that a point with a count read from outside cannot index past
// the three ordinates.
static int UsableCount(int a, int b) {
    // Counts of 2 and 3 give 2, 7 and 5 give 3, and -1 and 2 give 0.
    int n = a < b ? a : b;
    if (n > 3)
        n = 3;
    return n < 0 ? 0 : n;
}

void CWOSPEnvelope::Set(const CWOSPCoordinatePoint& a, const CWOSPCoordinatePoint& b) {
    const int n = UsableCount(a.GetSize(), b.GetSize());
    m_Envelope.MinCP.Count = n;
    m_Envelope.MaxCP.Count = n;
    // The arguments may be any two opposite corners, since each ordinate is sorted by itself: (5,
    // 1) and (2, 4) give a minimum of (2, 1) and a maximum of (5, 4).
    for (int i = 0; i < n; ++i) {
        m_Envelope.MinCP.Ord[i] = a[i] < b[i] ? a[i] : b[i];
        m_Envelope.MaxCP.Ord[i] = a[i] > b[i] ? a[i] : b[i];
    }
}

void CWOSPEnvelope::NormalizeEnveloppe() {
    // Corners with different counts are cut to the smaller one, so a third ordinate held by one
    // corner alone no longer counts.
    const int n = UsableCount(m_Envelope.MinCP.Count, m_Envelope.MaxCP.Count);
    m_Envelope.MinCP.Count = n;
    m_Envelope.MaxCP.Count = n;
    for (int i = 0; i < n; ++i)
        if (m_Envelope.MinCP.Ord[i] > m_Envelope.MaxCP.Ord[i])
            std::swap(m_Envelope.MinCP.Ord[i], m_Envelope.MaxCP.Ord[i]);
}

unsigned char CWOSPEnvelope::PointInEnveloppe(const CWOSPCoordinatePoint& p) const {
    // Only ordinates that both sides have are tested: a point with x and y is judged against a box
    // with heights by x and y alone. With none in common the answer is 1. Points on the edge are
    // inside.
    const int n = UsableCount(p.GetSize(), m_Envelope.MinCP.Count);
    for (int i = 0; i < n; ++i)
        if (p[i] < m_Envelope.MinCP.Ord[i] || p[i] > m_Envelope.MaxCP.Ord[i])
            return 0;
    return 1;
}
