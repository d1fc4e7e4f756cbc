// The plain records of the coordinate-system objects (axis, projection parameter, TOWGS84 and 3DIM
// records), the C functions that copy and compare them, and the fixed-capacity sequence in which
// callers hand axes and parameters to the factory.
//
// Text fields hold at most 254 wide characters and a terminator; copies cut longer text.
#pragma once

#include "tulm_export.h"

// Axis orientation codes as the objects store them.
enum CS_AxisOrientationEnum : int {
    CS_AO_Other = 0,
    CS_AO_North = 1,
    CS_AO_South = 2,
    CS_AO_East = 3,
    CS_AO_West = 4,
    CS_AO_Up = 5,
    CS_AO_Down = 6,
};

struct CS_AxisInfo {
    int Orientation; // CS_AxisOrientationEnum
    wchar_t Name[255];
};

struct CS_ProjectionParameter {
    wchar_t Name[255];
    double Value; // in the units of the WKT text
};

// The seven parameters of a datum's shift to WGS 84. Ex, Ey and Ez hold the opposite sign of the
// numbers of the WKT TOWGS84 element: the writer negates them and the reader negates them back.
// The library stores and compares them without interpreting them.
struct CS_WGS84ConversionInfo {
    double Dx, Dy, Dz;
    double Ex, Ey, Ez;
    double Ppm;
    wchar_t AreaOfUse[255];
};

// The two data files of the external 3-D datum transformation.
struct CS_3DIMInfo {
    wchar_t LBFFileName[255];
    wchar_t COPFileName[255];
};

extern "C" {
// Each returns 1 on success or equality, 0 otherwise; 0 whenever a pointer is null.
TULM_API int CopyAxisInfo(CS_AxisInfo* destination, const CS_AxisInfo* source);
// Orientations only: axis names are not compared.
TULM_API int EqualAxisInfo(const CS_AxisInfo* a, const CS_AxisInfo* b);
TULM_API int CopyProjectionParameter(CS_ProjectionParameter* destination, const CS_ProjectionParameter* source);
// Names without regard to case, values within 1e-12.
TULM_API int EqualProjectionParameter(const CS_ProjectionParameter* a, const CS_ProjectionParameter* b);
TULM_API int CopyWGS84ConversionInfo(CS_WGS84ConversionInfo* destination, const CS_WGS84ConversionInfo* source);
// The seven numbers within 1e-12; the area of use is not compared.
TULM_API int EqualWGS84ConversionInfo(const CS_WGS84ConversionInfo* a, const CS_WGS84ConversionInfo* b);
TULM_API int Copy3DIMInfo(CS_3DIMInfo* destination, const CS_3DIMInfo* source);
// Both file names without regard to case.
TULM_API int Equal3DIMInfo(const CS_3DIMInfo* a, const CS_3DIMInfo* b);
}

// A sequence of at most Capacity records held by value, filled in order.
template <typename T, int Capacity> class CBASESequence {
public:
    CBASESequence() {}
    // Appends a copy; false when the sequence is full.
    bool Add(const T& item) {
        if (m_Count >= Capacity)
            return false;
        m_Items[m_Count++] = item;
        return true;
    }
    void RemoveAll() { m_Count = 0; }
    int GetSize() const { return m_Count; }
    static constexpr int GetCapacity() { return Capacity; }
    // Element i, not validated: callers keep i below GetSize().
    T& operator[](int i) { return m_Items[i]; }
    const T& operator[](int i) const { return m_Items[i]; }

private:
    T m_Items[Capacity];
    int m_Count = 0;
};

using CBASEAxisSequence = CBASESequence<CS_AxisInfo, 3>;
using CBASEParameterSequence = CBASESequence<CS_ProjectionParameter, 11>;
