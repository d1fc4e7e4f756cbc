// The dense matrix of the local-grid fits: a value of fixed size (1024 doubles) that carries its
// shape and a stored kind, so that products, the weighted normal product and inversion touch only
// the structurally non-zero elements. Nothing allocates, reports or throws: an operation that
// cannot be carried out leaves the empty matrix (no elements), which callers test by
// GetElementCount() == 0.
//
// Storage is row-major, element (i, j) at i * columns + j whatever the kind. Only the meaningful
// part of a kind is kept up to date (the upper triangle of a symmetric matrix, the diagonal of a
// diagonal one); the rest is left over from earlier use and never read while the kind holds.
//
// Not thread-safe: the scratch elements that At hands out for implied and out-of-range positions
// are shared by the whole process. The fits run on the UI thread only.
#pragma once

#include <cstdint>

// Kinds are bit sets: bit 0 symmetric, bit 1 triangular, bit 2 nothing below the diagonal, bit 3
// nothing above it. Diagonal carries all four.
enum class MatrixKind : std::uint8_t {
    General = 0,
    Symmetric = 1,
    UpperTriangular = 6,
    LowerTriangular = 10,
    Diagonal = 15,
};

// The classes every operation dispatches on, assigned first match first (see Shape()).
enum class MatrixShape : int {
    Empty = 0,
    Scalar = 1,
    Vector = 2,
    Diagonal = 3,
    LowerTriangular = 4,
    UpperTriangular = 5,
    Symmetric = 6,
    Square = 7,
    Rectangular = 8,
};

class FixedMatrix {
public:
    static constexpr int kCapacity = 1024;
    // Below this magnitude a pivot or a diagonal element counts as zero.
    static constexpr double kPivotLimit = 1e-20;

    // The empty matrix; the elements are left as they are, none is meaningful.
    FixedMatrix() {}
    // Copies move only the meaningful part (Assign).
    FixedMatrix(const FixedMatrix& other) { Assign(other); }
    FixedMatrix& operator=(const FixedMatrix& other) { return Assign(other); }
    ~FixedMatrix() = default;

    void Clear();
    // Shape and kind, with value written into the meaningful part; empty when rows or columns are
    // below 1, there are more than 1024 elements, or the kind is not allowed for the shape.
    FixedMatrix& Init(int rows, int columns, double value, MatrixKind kind);

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    int GetElementCount() const { return m_rows * m_columns; }
    MatrixKind GetKind() const { return m_kind; }

    bool IsInRange(int row, int column) const;
    // General always; the other four kinds only for a square matrix; any other value never.
    static bool IsKindAllowed(MatrixKind kind, bool square);
    bool IsVector() const;
    // Diagonal for 1 x 1, the stored kind for other square matrices, General otherwise.
    MatrixKind EffectiveKind() const;
    MatrixShape Shape() const;

    // 0.0 out of range and at implied zeros; a symmetric matrix reads (i, j) and (j, i) alike.
    double Get(int row, int column) const;
    // By row-major index; a vector by its position whatever its orientation.
    double Get(int index) const;
    // A writable element. Out of range or at an implied zero it is a process-wide scratch element,
    // reset to 0.0 first, so the write is lost.
    double& At(int row, int column);
    double& At(int index);

    // A copy of the source's header and meaningful elements.
    FixedMatrix& Assign(const FixedMatrix& source);
    // Writes the implied values into storage; the kind becomes General.
    FixedMatrix& ExpandToGeneral();
    // Nothing when the effective kind already is kind; empty when the kind does not suit the shape.
    FixedMatrix& SetKind(MatrixKind kind);
    FixedMatrix& Scale(double factor);
    // Keeps the overlap of old and new shape; added elements are 0.0.
    FixedMatrix& Resize(int rows, int columns);
    // A vector keeps its orientation and gets count elements; anything else becomes count x 1.
    FixedMatrix& ResizeVector(int count);

    // this x right. A vector on the left is a row, on the right a column, so vector x vector is the
    // 1 x 1 dot product. 1 x 1 operands scale the other one.
    FixedMatrix Multiply(const FixedMatrix& right) const;
    // thisT W this for a symmetric or diagonal W; out (when given) receives thisT W.
    FixedMatrix TransposeWeightedProduct(const FixedMatrix& weight, FixedMatrix* out = nullptr) const;
    // By shape: diagonal directly, triangular by sweeps, square and symmetric by Gauss-Jordan with
    // partial pivoting. Empty for vectors, rectangles and (near) singular matrices.
    FixedMatrix Inverse() const;
    // this = L D LT from this matrix's upper triangle, L unit lower triangular, D diagonal; false
    // with both empty for a non-square matrix or a pivot below kPivotLimit.
    bool FactorLDL(FixedMatrix& lower, FixedMatrix& diagonal) const;

private:
    double& Raw(int row, int column) { return m_elements[row * m_columns + column]; }
    double Raw(int row, int column) const { return m_elements[row * m_columns + column]; }
    // Whether (row, column) lies in the meaningful part of the effective kind.
    bool IsStored(int row, int column) const;
    FixedMatrix InverseDiagonal() const;
    FixedMatrix InverseUpper() const;
    FixedMatrix InverseLower() const;
    FixedMatrix InverseGaussJordan() const;

    MatrixKind m_kind = MatrixKind::General;
    int m_rows = 0;
    int m_columns = 0;
    double m_elements[kCapacity];
};

// The empty matrix: copied into a matrix to empty it, and handed out where there is no result.
extern const FixedMatrix EmptyMatrix;
