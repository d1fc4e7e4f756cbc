/*
 * Implements matrices of bounded size whose kind (general, symmetric, triangular, diagonal)
 * decides which elements are stored and which are implied. EffectiveKind and IsStored settle what
 * an element means; Shape refines that into the class by which products and inverses choose their
 * loops. Raw reaches an element directly, so code using it must keep to stored positions or call
 * ExpandToGeneral first, while Get and At resolve implied ones. A refused size, a dimension
 * mismatch or a pivot that is too small leaves an empty matrix, or false from FactorLDL, so
 * callers have to test the outcome.
 */
#include "app/coordsys/localisation/fixed_matrix.h"

#include <algorithm>
#include <cmath>

const FixedMatrix EmptyMatrix;

namespace {
// Where writes to implied or out-of-range elements go; shared, like the empty matrix.
double g_scratchByPosition = 0.0;
double g_scratchByIndex = 0.0;

// The inner indexes k for which an operand of a shape class can hold a non-zero at (i, k) when it
// stands on the left of a product, or at (k, j) when it stands on the right.
struct Span {
    int first;
    int last;
};

// Row i of the left operand. With inner = 4 and i = 1, a lower triangle gives k = 0..1 and an
// upper one k = 1..3.
Span LeftSpan(MatrixShape shape, int i, int inner) {
    switch (shape) {
    case MatrixShape::Diagonal:
        return {i, i};
    case MatrixShape::LowerTriangular:
        return {0, i};
    case MatrixShape::UpperTriangular:
        return {i, inner - 1};
    default:
        return {0, inner - 1};
    }
}

// Column j of the right operand, so the triangles swap roles: with inner = 4 and j = 1, a lower
// triangle gives k = 1..3 and an upper one k = 0..1.
Span RightSpan(MatrixShape shape, int j, int inner) {
    switch (shape) {
    case MatrixShape::Diagonal:
        return {j, j};
    case MatrixShape::LowerTriangular:
        return {j, inner - 1};
    case MatrixShape::UpperTriangular:
        return {0, j};
    default:
        return {0, inner - 1};
    }
}

// Only the triangles change sides; a change of dimensions is left to the caller, which passes its
// own inner count to the spans.
MatrixShape Transposed(MatrixShape shape) {
    if (shape == MatrixShape::LowerTriangular)
        return MatrixShape::UpperTriangular;
    if (shape == MatrixShape::UpperTriangular)
        return MatrixShape::LowerTriangular;
    return shape;
}

MatrixShape ShapeOfKind(MatrixKind kind) {
    switch (kind) {
    case MatrixKind::Diagonal:
        return MatrixShape::Diagonal;
    case MatrixKind::LowerTriangular:
        return MatrixShape::LowerTriangular;
    case MatrixKind::UpperTriangular:
        return MatrixShape::UpperTriangular;
    // Symmetric lands here with General: both can be non-zero anywhere, so they get full spans.
    default:
        return MatrixShape::Rectangular;
    }
}

// The kind of a product from the shape classes of its operands: only diagonal and same-sided
// triangular factors keep their structure.
MatrixKind ProductKind(MatrixShape left, MatrixShape right) {
    const bool leftDiagonal = left == MatrixShape::Diagonal, rightDiagonal = right == MatrixShape::Diagonal;
    if (leftDiagonal && rightDiagonal)
        return MatrixKind::Diagonal;
    // Diagonal times lower stays lower, but lower times upper matches neither side and is general.
    // Two symmetric factors are general too, since their product need not be symmetric.
    for (MatrixShape side : {MatrixShape::LowerTriangular, MatrixShape::UpperTriangular}) {
        const MatrixKind kind =
            side == MatrixShape::LowerTriangular ? MatrixKind::LowerTriangular : MatrixKind::UpperTriangular;
        if ((left == side && (rightDiagonal || right == side)) || (leftDiagonal && right == side))
            return kind;
    }
    return MatrixKind::General;
}

bool ValidShape(int rows, int columns) {
    // Dividing the capacity rather than multiplying the counts avoids integer overflow; columns >=
    // 1 is tested first, so the division never meets zero.
    return rows >= 1 && columns >= 1 && rows <= FixedMatrix::kCapacity / columns;
}
} // namespace

void FixedMatrix::Clear() {
    m_kind = MatrixKind::General;
    m_rows = 0;
    m_columns = 0;
}

FixedMatrix& FixedMatrix::Init(int rows, int columns, double value, MatrixKind kind) {
    if (!ValidShape(rows, columns) || !IsKindAllowed(kind, rows == columns)) {
        Clear();
        return *this;
    }
    // Kind and dimensions must be set before the loop, because IsStored works from them. Elements
    // the kind does not store keep whatever the buffer held, so a diagonal matrix initialised with
    // 1.0 is an identity through Get but not through Raw until it is expanded.
    m_kind = kind;
    m_rows = rows;
    m_columns = columns;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            if (IsStored(i, j))
                Raw(i, j) = value;
    return *this;
}

bool FixedMatrix::IsInRange(int row, int column) const {
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
}

bool FixedMatrix::IsKindAllowed(MatrixKind kind, bool square) {
    switch (kind) {
    case MatrixKind::General:
        return true;
    case MatrixKind::Symmetric:
    case MatrixKind::UpperTriangular:
    case MatrixKind::LowerTriangular:
    case MatrixKind::Diagonal:
        return square;
    }
    return false;
}

bool FixedMatrix::IsVector() const {
    // A 1 x 1 matrix counts as a vector too, so code that treats scalars differently has to test
    // for them first.
    return GetElementCount() >= 1 && (m_rows == 1 || m_columns == 1);
}

MatrixKind FixedMatrix::EffectiveKind() const {
    if (GetElementCount() == 0 || m_rows != m_columns)
        return MatrixKind::General;
    // A 1 x 1 matrix reads as diagonal whatever kind it was given, so m_kind alone does not tell
    // what is stored.
    if (m_rows == 1)
        return MatrixKind::Diagonal;
    return m_kind;
}

MatrixShape FixedMatrix::Shape() const {
    if (GetElementCount() == 0)
        return MatrixShape::Empty;
    // Scalar comes before vector because IsVector also accepts 1 x 1. Past both tests the matrix
    // has at least two rows and two columns.
    if (m_rows == 1 && m_columns == 1)
        return MatrixShape::Scalar;
    if (IsVector())
        return MatrixShape::Vector;
    const MatrixKind kind = EffectiveKind();
    if (kind == MatrixKind::Symmetric)
        return MatrixShape::Symmetric;
    if (kind != MatrixKind::General)
        return ShapeOfKind(kind);
    return m_rows == m_columns ? MatrixShape::Square : MatrixShape::Rectangular;
}

bool FixedMatrix::IsStored(int row, int column) const {
    switch (EffectiveKind()) {
    // A symmetric matrix keeps its upper triangle only; the lower one is reached by swapping the
    // indexes.
    case MatrixKind::Symmetric:
    case MatrixKind::UpperTriangular:
        return column >= row;
    case MatrixKind::LowerTriangular:
        return column <= row;
    case MatrixKind::Diagonal:
        return column == row;
    case MatrixKind::General:
        break;
    }
    return true;
}

double FixedMatrix::Get(int row, int column) const {
    if (!IsInRange(row, column))
        return 0.0;
    if (EffectiveKind() == MatrixKind::Symmetric)
        return Raw(std::min(row, column), std::max(row, column));
    return IsStored(row, column) ? Raw(row, column) : 0.0;
}

double FixedMatrix::Get(int index) const {
    if (index < 0 || index >= GetElementCount())
        return 0.0;
    // A row and a column vector both lie in consecutive elements, so the index applies directly.
    // Otherwise it counts row by row: in a 3 x 4 matrix index 6 is row 1, column 2.
    if (IsVector())
        return m_elements[index];
    return Get(index / m_columns, index % m_columns);
}

double& FixedMatrix::At(int row, int column) {
    if (IsInRange(row, column)) {
        if (EffectiveKind() == MatrixKind::Symmetric)
            return Raw(std::min(row, column), std::max(row, column));
        if (IsStored(row, column))
            return Raw(row, column);
    }
    // Zeroed on every such call, so a stray write is not read back by the next one. A reference
    // obtained here must not be kept, as later calls hand out the same variable.
    g_scratchByPosition = 0.0;
    return g_scratchByPosition;
}

double& FixedMatrix::At(int index) {
    if (index < 0 || index >= GetElementCount()) {
        g_scratchByIndex = 0.0;
        return g_scratchByIndex;
    }
    if (IsVector())
        return m_elements[index];
    return At(index / m_columns, index % m_columns);
}

FixedMatrix& FixedMatrix::Assign(const FixedMatrix& source) {
    if (&source == this)
        return *this;
    // Copying kind and dimensions first gives both matrices the same layout, so stored elements go
    // to the same positions. The elements the source only implies are not copied and stay stale
    // here.
    m_kind = source.m_kind;
    m_rows = source.m_rows;
    m_columns = source.m_columns;
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns; ++j)
            if (source.IsStored(i, j))
                Raw(i, j) = source.Raw(i, j);
    return *this;
}

FixedMatrix& FixedMatrix::ExpandToGeneral() {
    const MatrixKind kind = EffectiveKind();
    if (kind != MatrixKind::General) {
        // The mirror source Raw(j, i) lies in the stored upper triangle, which this loop never
        // writes, so the order of filling does not matter.
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < m_columns; ++j)
                if (!IsStored(i, j))
                    Raw(i, j) = kind == MatrixKind::Symmetric ? Raw(j, i) : 0.0;
    }
    // The kind may change only now: the loop asks IsStored, which would call everything stored
    // once the matrix is general.
    m_kind = MatrixKind::General;
    return *this;
}

FixedMatrix& FixedMatrix::SetKind(MatrixKind kind) {
    if (EffectiveKind() == kind)
        return *this;
    if (!IsKindAllowed(kind, GetElementCount() > 0 && m_rows == m_columns)) {
        Clear();
        return *this;
    }
    // Going through the full form gives the new kind real values to keep: symmetric to lower
    // triangular needs the mirrored half written out first. Elements the new kind does not store
    // are dropped without a check, so a general matrix made symmetric is defined by its upper
    // triangle.
    ExpandToGeneral();
    m_kind = kind;
    return *this;
}

FixedMatrix& FixedMatrix::Scale(double factor) {
    // Every element of a scalar or vector, otherwise exactly the meaningful part of the kind.
    const bool all = IsVector() || EffectiveKind() == MatrixKind::General;
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns; ++j)
            if (all || IsStored(i, j))
                Raw(i, j) *= factor;
    return *this;
}

FixedMatrix& FixedMatrix::Resize(int rows, int columns) {
    if (rows == m_rows && columns == m_columns)
        return *this;
    if (!ValidShape(rows, columns)) {
        Clear();
        return *this;
    }
    if (columns == m_columns) {
        // Row-major storage keeps the old rows where they are; only the new rows need zeros.
        if (EffectiveKind() != MatrixKind::General)
            ExpandToGeneral();
        // The element count is still the old one, so zeroing starts right after the old rows:
        // going from 2 x 3 to 4 x 3 clears indexes 6 to 11. Any expansion has to come earlier,
        // while the old dimensions still describe the kind.
        for (int index = GetElementCount(); index < rows * columns; ++index)
            m_elements[index] = 0.0;
        m_rows = rows;
        m_kind = MatrixKind::General;
        return *this;
    }
    const bool square = rows == columns;
    if (!square)
        ExpandToGeneral();
    // A square matrix that stays square keeps its kind. A 1 x 1 matrix reads as diagonal, which a
    // non-square result cannot hold, so a non-square result is always general.
    const MatrixKind kind = square ? EffectiveKind() : MatrixKind::General;
    // A new column count moves every row after the first, so the overlap is built in a separate
    // matrix; copying in place could overwrite elements still to be moved.
    FixedMatrix resized;
    resized.Init(rows, columns, 0.0, kind);
    // Growth adds zeros on the diagonal as well: a 2 x 2 diagonal matrix resized to 3 x 3 has a
    // zero last pivot and cannot be inverted until it is filled.
    int overlapRows = std::min(m_rows, rows), overlapColumns = std::min(m_columns, columns);
    if (kind != MatrixKind::General)
        overlapRows = overlapColumns = std::min(overlapRows, overlapColumns);
    for (int i = 0; i < overlapRows; ++i)
        for (int j = 0; j < overlapColumns; ++j)
            if (resized.IsStored(i, j))
                resized.Raw(i, j) = Get(i, j);
    return Assign(resized);
}

FixedMatrix& FixedMatrix::ResizeVector(int count) {
    // A matrix that is no vector keeps what fits of its first column; an empty one becomes a
    // column of zeros.
    if (!IsVector())
        return Resize(count, 1);
    const int old = GetElementCount();
    if (count == old)
        return *this;
    if (count < 1 || count > kCapacity) {
        Clear();
        return *this;
    }
    for (int index = old; index < count; ++index)
        m_elements[index] = 0.0;
    // The orientation is kept. A 1 x 1 matrix passes this test and therefore grows into a column.
    if (m_columns == 1)
        m_rows = count;
    else
        m_columns = count;
    m_kind = MatrixKind::General;
    return *this;
}

FixedMatrix FixedMatrix::Multiply(const FixedMatrix& right) const {
    FixedMatrix result;
    if (GetElementCount() == 0 || right.GetElementCount() == 0)
        return result;
    // A scalar multiplies an operand of any size, with no match of dimensions required, and the
    // result keeps that operand's kind.
    if (m_rows == 1 && m_columns == 1)
        return result.Assign(right).Scale(Raw(0, 0));
    if (right.m_rows == 1 && right.m_columns == 1)
        return result.Assign(*this).Scale(right.Raw(0, 0));

    // A vector on the left is read as a row and one on the right as a column, however they are
    // stored. Two vectors of length 3 therefore give a 1 x 1 dot product, even for 3 x 1 times 1 x
    // 3, and never an outer product.
    const bool leftVector = IsVector(), rightVector = right.IsVector();
    const int rows = leftVector ? 1 : m_rows;
    const int inner = leftVector ? GetElementCount() : m_columns;
    const int rightInner = rightVector ? right.GetElementCount() : right.m_rows;
    const int columns = rightVector ? 1 : right.m_columns;
    if (inner != rightInner)
        return result;
    const MatrixShape leftShape = Shape(), rightShape = right.Shape();
    result.Init(rows, columns, 0.0, MatrixKind::General);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Only indexes where both operands can be non-zero are summed. For upper times lower
            // with i = 1, j = 2 and inner = 4, the spans 1..3 and 2..3 leave k = 2..3; an empty
            // intersection leaves the sum at zero.
            const Span a = LeftSpan(leftShape, i, inner), b = RightSpan(rightShape, j, inner);
            double sum = 0.0;
            for (int k = std::max(a.first, b.first); k <= std::min(a.last, b.last); ++k)
                sum += (leftVector ? Get(k) : Get(i, k)) * (rightVector ? right.Get(k) : right.Get(k, j));
            result.Raw(i, j) = sum;
        }
    }
    // Set after the elements are written in general form. Whatever the kind stops storing had an
    // empty span and is zero, so nothing is lost.
    return result.SetKind(ProductKind(leftShape, rightShape));
}

// Computes A^T W A for this matrix A and hands out the intermediate A^T W when out is given. It
// works in two passes, first A^T W and then that times A. Empty when the sizes do not match or the
// weight is neither symmetric nor diagonal.
FixedMatrix FixedMatrix::TransposeWeightedProduct(const FixedMatrix& weight, FixedMatrix* out) const {
    FixedMatrix result, local;
    // The product is written while this matrix and the weight are still being read, so out must be
    // neither of them. A refused input returns before out is touched, leaving its earlier
    // contents.
    FixedMatrix& product = out != nullptr ? *out : local;
    const MatrixKind weightKind = weight.EffectiveKind();
    if (GetElementCount() == 0 || (weightKind != MatrixKind::Symmetric && weightKind != MatrixKind::Diagonal))
        return result;
    const MatrixShape weightShape = weightKind == MatrixKind::Diagonal ? MatrixShape::Diagonal : MatrixShape::Symmetric;
    const int m = weight.m_rows;

    // A vector counts as a column x in either orientation, and the result is the 1 x 1 value x^T W
    // x. For x = (1, 2) and W = diag(3, 4) the product is (3, 8) and the sum 3 + 16 = 19.
    if (IsVector()) {
        if (GetElementCount() != m)
            return result;
        product.Init(1, m, 0.0, MatrixKind::General);
        double sum = 0.0;
        for (int j = 0; j < m; ++j) {
            const Span w = RightSpan(weightShape, j, m);
            double element = 0.0;
            for (int k = w.first; k <= w.last; ++k)
                element += Get(k) * weight.Get(k, j);
            product.Raw(0, j) = element;
            sum += element * Get(j);
        }
        return result.Init(1, 1, sum, MatrixKind::General);
    }

    if (m_rows != m)
        return result;
    const int n = m_columns;
    const MatrixShape shape = Shape(), transposed = Transposed(shape);
    product.Init(n, m, 0.0, MatrixKind::General);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < m; ++k) {
            // Row i of A^T is column i of A, hence the transposed shape here and Get(l, i) below.
            // A diagonal weight narrows l to k, so each element costs at most one multiplication.
            const Span a = LeftSpan(transposed, i, m), w = RightSpan(weightShape, k, m);
            double element = 0.0;
            for (int l = std::max(a.first, w.first); l <= std::min(a.last, w.last); ++l)
                element += Get(l, i) * weight.Get(l, k);
            product.Raw(i, k) = element;
        }
    }
    // Transposing turns a lower triangle into an upper one, and a diagonal weight only scales its
    // columns. Recording that lets the second pass skip the zeros; a symmetric weight fills them
    // in, so the product is then general.
    MatrixKind productKind = MatrixKind::General;
    if (weightShape == MatrixShape::Diagonal && shape == MatrixShape::Diagonal)
        productKind = MatrixKind::Diagonal;
    else if (weightShape == MatrixShape::Diagonal && shape == MatrixShape::LowerTriangular)
        productKind = MatrixKind::UpperTriangular;
    else if (weightShape == MatrixShape::Diagonal && shape == MatrixShape::UpperTriangular)
        productKind = MatrixKind::LowerTriangular;
    product.SetKind(productKind);
    const MatrixShape productShape = ShapeOfKind(productKind);

    // With a symmetric weight the result is symmetric, so j starts at i and Get mirrors the rest.
    result.Init(n, n, 0.0, MatrixKind::Symmetric);
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            const Span p = LeftSpan(productShape, i, m), a = RightSpan(shape, j, m);
            double element = 0.0;
            for (int k = std::max(p.first, a.first); k <= std::min(p.last, a.last); ++k)
                element += product.Get(i, k) * Get(k, j);
            result.Raw(i, j) = element;
        }
    }
    return result;
}

FixedMatrix FixedMatrix::Inverse() const {
    switch (Shape()) {
    case MatrixShape::Scalar:
    case MatrixShape::Diagonal:
        // A scalar shares this path because it reads as diagonal.
        return InverseDiagonal();
    case MatrixShape::UpperTriangular:
        return InverseUpper();
    case MatrixShape::LowerTriangular:
        return InverseLower();
    case MatrixShape::Symmetric:
    case MatrixShape::Square:
        return InverseGaussJordan();
    case MatrixShape::Empty:
    case MatrixShape::Vector:
    case MatrixShape::Rectangular:
        break;
    }
    return FixedMatrix();
}

FixedMatrix FixedMatrix::InverseDiagonal() const {
    FixedMatrix result;
    result.Init(m_rows, m_rows, 0.0, MatrixKind::Diagonal);
    for (int i = 0; i < m_rows; ++i) {
        const double element = Raw(i, i);
        // The limit applies to the element itself, not relative to the others, so the scale of the
        // values affects whether a matrix counts as singular.
        if (std::fabs(element) < kPivotLimit)
            return FixedMatrix();
        result.Raw(i, i) = 1.0 / element;
    }
    return result;
}

// Gauss-Jordan on a triangle: each column is normalised and cleared above its pivot. The work
// copy's pivots and cleared entries are never written, since no later step reads them.
FixedMatrix FixedMatrix::InverseUpper() const {
    const int n = m_rows;
    FixedMatrix work(*this), result;
    result.Init(n, n, 0.0, MatrixKind::UpperTriangular);
    for (int i = 0; i < n; ++i)
        result.Raw(i, i) = 1.0;
    // For rows (2, 1) and (0, 4): k = 0 makes work(0, 1) = 0.5 and result(0, 0) = 0.5; k = 1 makes
    // result(1, 1) = 0.25 and result(0, 1) = 0 - 0.25 * 0.5 = -0.125.
    for (int k = 0; k < n; ++k) {
        const double pivot = work.Raw(k, k);
        if (std::fabs(pivot) < kPivotLimit)
            return FixedMatrix();
        const double reciprocal = 1.0 / pivot;
        for (int j = k + 1; j < n; ++j)
            work.Raw(k, j) *= reciprocal;
        for (int j = k; j < n; ++j)
            result.Raw(k, j) *= reciprocal;
        for (int i = 0; i < k; ++i) {
            const double factor = work.Raw(i, k);
            for (int j = k + 1; j < n; ++j)
                work.Raw(i, j) -= work.Raw(k, j) * factor;
            for (int j = k; j < n; ++j)
                result.Raw(i, j) -= result.Raw(k, j) * factor;
        }
    }
    return result;
}

// The mirror image of InverseUpper on full-form copies. Row k's entries left of its pivot are
// scaled and subtracted along with the rest; they sit in columns already cleared, which no later
// step reads, so only the result's rows matter.
FixedMatrix FixedMatrix::InverseLower() const {
    const int n = m_rows;
    FixedMatrix work(*this), result;
    work.ExpandToGeneral();
    // Expanding the diagonal writes real zeros around the ones, which the raw updates below read
    // and accumulate into.
    result.Init(n, n, 1.0, MatrixKind::Diagonal).ExpandToGeneral();
    for (int k = 0; k < n; ++k) {
        const double pivot = work.Raw(k, k);
        if (std::fabs(pivot) < kPivotLimit)
            return FixedMatrix();
        const double reciprocal = 1.0 / pivot;
        for (int j = 0; j < k; ++j)
            work.Raw(k, j) *= reciprocal;
        // Row k of the result has nothing right of column k, so the scaling and the subtraction
        // both stop there.
        for (int j = 0; j <= k; ++j)
            result.Raw(k, j) *= reciprocal;
        for (int i = k + 1; i < n; ++i) {
            const double factor = work.Raw(i, k);
            for (int j = 0; j < k; ++j)
                work.Raw(i, j) -= work.Raw(k, j) * factor;
            for (int j = 0; j <= k; ++j)
                result.Raw(i, j) -= result.Raw(k, j) * factor;
        }
    }
    // The entries above the diagonal are still the zeros of the identity, so narrowing the kind
    // drops nothing.
    return result.SetKind(MatrixKind::LowerTriangular);
}

FixedMatrix FixedMatrix::InverseGaussJordan() const {
    const int n = m_rows;
    FixedMatrix work(*this), result;
    // Elimination reads both halves and exchanges rows, which a stored half alone could not
    // support.
    work.ExpandToGeneral();
    result.Init(n, n, 1.0, MatrixKind::Diagonal).ExpandToGeneral();
    for (int k = 0; k < n; ++k) {
        // Ties keep the first row: a later row wins only when strictly larger.
        int pivotRow = k;
        double largest = std::fabs(work.Raw(k, k));
        for (int r = k + 1; r < n; ++r) {
            if (std::fabs(work.Raw(r, k)) > largest) {
                largest = std::fabs(work.Raw(r, k));
                pivotRow = r;
            }
        }
        if (largest < kPivotLimit)
            return FixedMatrix();
        // Work columns left of k are finished and never read again, so its swap starts at k. The
        // result must swap whole rows to record the same exchange. For rows (0, 2) and (4, 0) the
        // first step brings up the 4, and the inverse comes out as (0, 0.25) and (0.5, 0).
        if (pivotRow != k) {
            for (int j = k; j < n; ++j)
                std::swap(work.Raw(pivotRow, j), work.Raw(k, j));
            for (int j = 0; j < n; ++j)
                std::swap(result.Raw(pivotRow, j), result.Raw(k, j));
        }
        // Read from the matrix after the swap, since largest holds only the absolute value and has
        // lost the sign.
        const double reciprocal = 1.0 / work.Raw(k, k);
        for (int j = k + 1; j < n; ++j)
            work.Raw(k, j) *= reciprocal;
        for (int j = 0; j < n; ++j)
            result.Raw(k, j) *= reciprocal;
        for (int i = 0; i < n; ++i) {
            if (i == k)
                continue;
            // Column k is skipped by the loops that scale and subtract, so it still holds the
            // factor that row i needs.
            const double factor = work.Raw(i, k);
            for (int j = k + 1; j < n; ++j)
                work.Raw(i, j) -= work.Raw(k, j) * factor;
            for (int j = 0; j < n; ++j)
                result.Raw(i, j) -= result.Raw(k, j) * factor;
        }
    }
    // The inverse of a symmetric matrix is symmetric; keeping the upper half alone also removes
    // rounding differences between the two halves.
    if (EffectiveKind() == MatrixKind::Symmetric)
        result.SetKind(MatrixKind::Symmetric);
    return result;
}

// Splits the matrix into L D L^T with ones on the diagonal of L. Rows are not exchanged, so a tiny
// leading pivot fails even if the matrix has an inverse, as with rows (0, 1) and (1, 0). On
// failure both outputs are empty.
bool FixedMatrix::FactorLDL(FixedMatrix& lower, FixedMatrix& diagonal) const {
    const auto fail = [&]() {
        lower.Clear();
        diagonal.Clear();
        return false;
    };
    if (GetElementCount() == 0 || m_rows != m_columns)
        return fail();
    const int n = m_rows;
    // Both outputs are overwritten before the elements are read, so neither may be this matrix.
    lower.Init(n, n, 1.0, MatrixKind::Diagonal);
    diagonal.Init(n, n, 0.0, MatrixKind::Diagonal);
    // Every pivot is tested, the last one and those of a diagonal matrix included, so that the
    // substitutions that divide by them never meet a zero.
    if (EffectiveKind() == MatrixKind::Diagonal) {
        for (int k = 0; k < n; ++k)
            if (std::fabs(Raw(k, k)) < kPivotLimit)
                return fail();
        // L stays the identity, still of diagonal kind. A 1 x 1 matrix ends here too, so the
        // elimination below has n >= 2.
        diagonal.Assign(*this);
        return true;
    }
    // Changing the kind writes out the ones and zeros, so the loop only has to fill the entries
    // below the diagonal.
    lower.SetKind(MatrixKind::LowerTriangular);
    FixedMatrix work(*this);
    work.ExpandToGeneral(); // a triangular matrix reads its implied zeros like any other element
    // Only the upper triangle is read and updated: a general matrix is taken as symmetric.
    const auto upper = [&work](int i, int j) -> double& { return work.Raw(std::min(i, j), std::max(i, j)); };
    // For rows (4, 2) and (2, 3): the pivot is 4, L(1, 0) = 2 / 4 = 0.5, and the last element
    // becomes 3 - (0.5 * 4) * 0.5 = 2, so D = diag(4, 2).
    for (int k = 0; k < n - 1; ++k) {
        const double pivot = upper(k, k);
        if (std::fabs(pivot) < kPivotLimit)
            return fail();
        diagonal.Raw(k, k) = pivot;
        const double reciprocal = 1.0 / pivot;
        // Bottom up, so that L(j, k) for j > i is known when row i is updated.
        for (int i = n - 1; i > k; --i) {
            // Row k of the work copy is not changed during step k, as the updates touch only rows
            // below it, so upper(k, i) is still the value to divide.
            lower.Raw(i, k) = upper(k, i) * reciprocal;
            for (int j = i; j < n; ++j)
                upper(i, j) -= (lower.Raw(i, k) * pivot) * lower.Raw(j, k);
        }
    }
    // The last pivot has no column below it to eliminate, so the loop leaves it to be tested and
    // stored here.
    const double last = upper(n - 1, n - 1);
    if (std::fabs(last) < kPivotLimit)
        return fail();
    diagonal.Raw(n - 1, n - 1) = last;
    return true;
}
