// The small matrix of the value library: at most 100 rows of at most 3 columns.
#pragma once

#include "coordinates/values/coordinate_point.h"
#include "wosp_export.h"

// Each row is a point whose count is that row's number of columns; element (r, c) is Elt[r].Ord[c].
struct WOSP_API PT_Matrix {
    PT_Matrix();
    PT_Matrix(const PT_Matrix&) = default;
    PT_Matrix& operator=(const PT_Matrix&) = default;
    virtual ~PT_Matrix();

    PT_CoordinatePoint Elt[100];
    int RowCount; // 0 to 100
};

class WOSP_API CWOSPMatrix {
public:
    CWOSPMatrix();
    // Through Resize: 101 rows or more leaves no rows.
    CWOSPMatrix(int rows, int columns);
    CWOSPMatrix(const PT_Matrix& source);
    CWOSPMatrix(const PT_Matrix* source);
    CWOSPMatrix(const CWOSPMatrix& other);
    virtual ~CWOSPMatrix();

    CWOSPMatrix& operator=(const CWOSPMatrix& other);
    CWOSPMatrix& operator=(const PT_Matrix& source);
    CWOSPMatrix& operator=(const PT_Matrix* source);

    unsigned char operator==(const PT_Matrix& other) const;
    unsigned char operator==(const PT_Matrix* other) const;
    unsigned char operator!=(const PT_Matrix& other) const;
    unsigned char operator!=(const PT_Matrix* other) const;

    operator PT_Matrix*() { return &m_Matrix; }
    operator const PT_Matrix*() const { return &m_Matrix; }

    int GetRowCount() const { return m_Matrix.RowCount; }
    // The count of row 0, or 0 for a matrix without rows.
    int GetColumnCount() const;

    // Element (row, column); neither index is validated.
    double& operator()(int row, int column) { return m_Matrix.Elt[row].Ord[column]; }
    const double& operator()(int row, int column) const { return m_Matrix.Elt[row].Ord[column]; }

    // 0 for more than 100 rows (nothing changes) or more than 3 columns (the row count is then set
    // but no row count changes); 1 otherwise.
    int Resize(int rows, int columns);

private:
    PT_Matrix m_Matrix;
};
