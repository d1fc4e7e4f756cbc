// The envelope of the value library: two corner points, as a plain record and a wrapper.
#pragma once

#include "coordinates/values/coordinate_point.h"
#include "wosp_export.h"

struct WOSP_API PT_Envelope {
    PT_CoordinatePoint MinCP;
    PT_CoordinatePoint MaxCP;
};

extern "C" {
// Copies both corners whole (three ordinates and the count of each); 0 for a null pointer.
WOSP_API int CopyEnvelope(PT_Envelope* destination, const PT_Envelope* source);
// 1 when both exist and both corners are equal by EqualCoordinatePoint.
WOSP_API int EqualEnvelope(const PT_Envelope* a, const PT_Envelope* b);
}

class WOSP_API CWOSPEnvelope {
public:
    CWOSPEnvelope();
    CWOSPEnvelope(const PT_Envelope& source);
    CWOSPEnvelope(const PT_Envelope* source);
    CWOSPEnvelope(const CWOSPCoordinatePoint& a, const CWOSPCoordinatePoint& b);
    CWOSPEnvelope(const CWOSPEnvelope& other);
    virtual ~CWOSPEnvelope();

    CWOSPEnvelope& operator=(const CWOSPEnvelope& other);
    CWOSPEnvelope& operator=(const PT_Envelope& source);
    CWOSPEnvelope& operator=(const PT_Envelope* source);

    unsigned char operator==(const PT_Envelope& other) const;
    unsigned char operator==(const PT_Envelope* other) const;
    unsigned char operator!=(const PT_Envelope& other) const;
    unsigned char operator!=(const PT_Envelope* other) const;

    operator PT_Envelope*() { return &m_Envelope; }
    operator const PT_Envelope*() const { return &m_Envelope; }

    // The envelope two points span, over the smaller of their counts.
    void Set(const CWOSPCoordinatePoint& a, const CWOSPCoordinatePoint& b);
    // Swaps corner ordinates so that the minimum corner is the smaller in every ordinate.
    void NormalizeEnveloppe();
    // 1 when p lies inside or on the border; a point of count 0 is inside every envelope.
    unsigned char PointInEnveloppe(const CWOSPCoordinatePoint& p) const;

private:
    PT_Envelope m_Envelope;
};
