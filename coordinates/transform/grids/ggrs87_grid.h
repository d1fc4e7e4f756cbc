// The Greek GGRS87 easting and northing correction grids "dE_2km_V1-0.grd" and "dN_2km_V1-0.grd":
// text files of five header lines (rows, columns, spacing, first northing, first easting) and one
// line of values per row from the south, held in memory as hundredths of the file unit.
#pragma once

#include "krav_export.h"

#include <cstdint>
#include <string>
#include <vector>

class KRAV_API CKRAVGGRS87GridFile {
public:
    // 1 when the grid is (or already was) loaded.
    int Load(const std::wstring& path);
    bool IsLoaded() const { return m_loaded; }
    void Clear();
    // The correction at a point in metres; found is cleared, and set only inside the grid.
    double Interpolate(double easting, double northing, int& found) const;

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    // The stored node (hundredths of the file unit).
    int Node(int row, int column) const { return m_values[static_cast<size_t>(row) * m_columns + column]; }

    std::wstring m_path;

private:
    bool m_loaded = false;
    int m_rows = 0;
    int m_columns = 0;
    double m_spacing = 0.0;
    double m_northOrigin = 0.0;
    double m_eastOrigin = 0.0;
    std::vector<std::int16_t> m_values;
};

class KRAV_API CKRAVGGRS87Grid {
public:
    void SetPaths(const std::wstring& eastingGrid, const std::wstring& northingGrid) {
        m_dE.m_path = eastingGrid;
        m_dN.m_path = northingGrid;
    }
    // 1 when both grids load.
    int Open();

    CKRAVGGRS87GridFile m_dE;
    CKRAVGGRS87GridFile m_dN;
};
