// Small matrices for the tests, written element by element in row-major order.
#pragma once

#include "app/coordsys/localisation/fixed_matrix.h"

#include <initializer_list>

// A rows x columns matrix of the values, then given the kind (which keeps its meaningful part).
inline FixedMatrix Make(int rows, int columns, std::initializer_list<double> values,
                        MatrixKind kind = MatrixKind::General) {
    FixedMatrix m;
    m.Init(rows, columns, 0.0, MatrixKind::General);
    int index = 0;
    for (double v : values)
        m.At(index++) = v;
    return m.SetKind(kind);
}
