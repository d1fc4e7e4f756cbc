/*
 * Copies, compares and resizes a fixed table of at most 100 rows, each row held as a coordinate
 * point. Construction and assignment from a plain record go through CopyMatrix, and the comparison
 * operators through EqualMatrix. Between two wrappers the whole record is copied instead, with no
 * check of its counts.
 */
#include "coordinates/values/matrix.h"

PT_Matrix::PT_Matrix() : RowCount(0) {}

PT_Matrix::~PT_Matrix() = default;

namespace {

// Answers 0 before writing anything when a pointer is null or the source has more than 100 rows.
// The callers here drop that answer, so a refused source leaves a new matrix without rows and an
// assigned one as it was.
int CopyMatrix(PT_Matrix* destination, const PT_Matrix* source) {
    if (destination == nullptr || source == nullptr || source->RowCount > 100)
        return 0;
    destination->RowCount = source->RowCount;
    for (int r = 0; r < source->RowCount; ++r) {
        const PT_CoordinatePoint& row = source->Elt[r];
        // A row whose count is above 3 is skipped rather than read past its ordinates.
        if (row.Count > 3)
            continue;
        destination->Elt[r].Count = row.Count;
        for (int c = 0; c < row.Count; ++c)
            destination->Elt[r].Ord[c] = row.Ord[c];
    }
    return 1;
}

int EqualMatrix(const PT_Matrix* a, const PT_Matrix* b) {
    if (a == nullptr || b == nullptr || a->RowCount != b->RowCount)
        return 0;
    // Two records with the same count above 100 pass the test above; the cap keeps the loop inside
    // Elt.
    const int rows = a->RowCount < 100 ? a->RowCount : 100;
    for (int r = 0; r < rows; ++r)
        if (!EqualCoordinatePoint(&a->Elt[r], &b->Elt[r]))
            return 0;
    return 1;
}

} // namespace

CWOSPMatrix::CWOSPMatrix() = default;

CWOSPMatrix::CWOSPMatrix(int rows, int columns) {
    Resize(rows, columns);
}

CWOSPMatrix::CWOSPMatrix(const PT_Matrix& source) {
    CopyMatrix(&m_Matrix, &source);
}

CWOSPMatrix::CWOSPMatrix(const PT_Matrix* source) {
    CopyMatrix(&m_Matrix, source);
}

CWOSPMatrix::CWOSPMatrix(const CWOSPMatrix& other) : m_Matrix(other.m_Matrix) {}

CWOSPMatrix::~CWOSPMatrix() = default;

CWOSPMatrix& CWOSPMatrix::operator=(const CWOSPMatrix& other) {
    m_Matrix = other.m_Matrix;
    return *this;
}

CWOSPMatrix& CWOSPMatrix::operator=(const PT_Matrix& source) {
    CopyMatrix(&m_Matrix, &source);
    return *this;
}

CWOSPMatrix& CWOSPMatrix::operator=(const PT_Matrix* source) {
    CopyMatrix(&m_Matrix, source);
    return *this;
}

unsigned char CWOSPMatrix::operator==(const PT_Matrix& other) const {
    return EqualMatrix(&m_Matrix, &other) ? 1 : 0;
}

unsigned char CWOSPMatrix::operator==(const PT_Matrix* other) const {
    return EqualMatrix(&m_Matrix, other) ? 1 : 0;
}

unsigned char CWOSPMatrix::operator!=(const PT_Matrix& other) const {
    return EqualMatrix(&m_Matrix, &other) ? 0 : 1;
}

unsigned char CWOSPMatrix::operator!=(const PT_Matrix* other) const {
    return EqualMatrix(&m_Matrix, other) ? 0 : 1;
}

int CWOSPMatrix::GetColumnCount() const {
    return m_Matrix.RowCount != 0 ? m_Matrix.Elt[0].Count : 0;
}

int CWOSPMatrix::Resize(int rows, int columns) {
    if (rows > 100)
        return 0;
    m_Matrix.RowCount = rows;
    for (int r = 0; r < rows; ++r) {
        // Tested per row, after RowCount is set: Resize(2, 4) answers 0 with two rows in place,
        // while Resize(0, 9) never gets here and answers 1.
        if (columns > 3)
            return 0;
        m_Matrix.Elt[r].Count = columns;
    }
    return 1;
}
