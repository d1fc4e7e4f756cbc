// The French GR3DF97A geocentric translation grid ("\Datum\GR3DF97A\gr3df97a.bin" below the data
// folder). The grid reader is not in the library yet: Open keeps the path and answers 0, and both
// shifts answer 0, so the datum shift falls back to seven parameters and flags result 21.
#pragma once

#include "krav_export.h"

#include <string>

class KRAV_API GR3DF97AShift {
public:
    int Open(const std::wstring& path);
    int IsOpen() const { return m_open; }
    // Local geocentric X, Y, Z to WGS 84; 0 when the grid is not open or does not cover the point.
    int LocalToWGS84(double x, double y, double z, double& ox, double& oy, double& oz) const;
    int WGS84ToLocal(double x, double y, double z, double& ox, double& oy, double& oz) const;

    std::wstring m_path;
    int m_open = 0;
};
