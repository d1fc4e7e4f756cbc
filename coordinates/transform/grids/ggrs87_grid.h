// The Greek GGRS87 easting and northing correction grids. The grid reader is not in the library
// yet: Open answers 0 and no point is found, so the GGRS87 transverse Mercator variant gives plain
// coordinates with result 22 set.
#pragma once

#include "krav_export.h"

#include <string>

class KRAV_API CKRAVGGRS87GridFile {
public:
    // The correction at a point in metres; found is cleared, and set only inside the grid.
    double Interpolate(double easting, double northing, int& found) const;

    std::wstring m_path;
};

class KRAV_API CKRAVGGRS87Grid {
public:
    void SetPaths(const std::wstring& eastingGrid, const std::wstring& northingGrid)
    {
        m_dE.m_path = eastingGrid;
        m_dN.m_path = northingGrid;
    }
    // 1 when both grids load.
    int Open();

    CKRAVGGRS87GridFile m_dE;
    CKRAVGGRS87GridFile m_dN;
};
