// Romanian ".GRD" grids read whole into memory (six header doubles: x min, x max, y min, y max,
// dx, dy; then nodes row by row from y min, one double for a value grid, two for a shift grid),
// interpolated bicubically over the 4 x 4 nodes around a point; the bicubic patch; and the
// four-parameter plane similarity of the Romanian double stereographic variants.
#pragma once

#include "krav_export.h"

#include <string>

class KRAV_API BicubicInterpolator {
public:
    // The values of the 4 x 4 stencil (column offset -1 .. 2 fastest, then rows -1 .. 2) are
    // replaced by the patch coefficients in monomial order; answers the patch at the monomials.
    double Interpolate(const double monomials[16], double values[16]);
    double GetValue() const { return m_value; }

private:
    double m_value = 0.0;
};

class KRAV_API Helmert2D {
public:
    // Translations in metres, scale in parts per million, rotation in arc seconds.
    Helmert2D(double tx, double ty, double scale, double rotation)
        : m_tx(tx), m_ty(ty), m_scale(scale), m_rotation(rotation) {}
    double Transform(double x, double y);
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }

private:
    double m_tx, m_ty, m_scale, m_rotation;
    double m_x = 0.0, m_y = 0.0;
};

class KRAV_API RouGridFile {
public:
    RouGridFile() { Reset(); }

    // Closes any grid held and reads the whole file; a missing file leaves the object empty.
    void OpenInMemory(const std::wstring& path);
    int Open(std::wstring path);
    void Close();
    void Reset();
    bool IsHeld() const { return m_held; }

    // y along the rows (latitude for the geoid), x along the columns; 0 without a grid, within one
    // cell of its border, or on a node without data (the value stays 0).
    int InterpolateValue(double y, double x);
    double GetValue() const { return m_value; }
    // x along the columns; 1 with both shifts.
    int InterpolateShift(double x, double y);
    double GetShiftX() const { return m_shiftX; }
    double GetShiftY() const { return m_shiftY; }

    std::wstring m_path;

private:
    bool Stencil(double x, double y, int& columns);
    bool NodeValue(int node, int valuesPerNode, int which, double& value) const;

    std::string m_data;
    bool m_held = false;
    int m_nodes[16];
    double m_monomials[16];
    double m_value = 0.0;
    double m_shiftX = 0.0;
    double m_shiftY = 0.0;
};
