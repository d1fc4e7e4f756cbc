// An in-memory reader of a Romanian grid file (the "EGG97_QGRJ.GRD" geoid and the 2-D shift grid).
// The reader is not in the library yet: a file is never held, so InterpolateValue answers 0 with
// the kept value 0.0, and the "MN75" height model gives a geoid height of 0.
#pragma once

#include "krav_export.h"

#include <string>

class KRAV_API RouGridFile {
public:
    void OpenInMemory(const std::wstring& path);
    int Open(std::wstring path);
    void Close() { m_held = false; }
    void Reset()
    {
        m_value = 0.0;
        m_shiftX = 0.0;
        m_shiftY = 0.0;
    }
    // Latitude and longitude in degrees; 0 without a grid or outside it (value 0.0 then).
    int InterpolateValue(double latitude, double longitude);
    double GetValue() const { return m_value; }
    int InterpolateShift(double easting, double northing);
    double GetShiftX() const { return m_shiftX; }
    double GetShiftY() const { return m_shiftY; }

    std::wstring m_path;

private:
    bool m_held = false;
    double m_value = 0.0;
    double m_shiftX = 0.0;
    double m_shiftY = 0.0;
};
