// The shape and kind rules of the fixed-capacity matrix: construction, element access with lost
// writes, reshaping, the product's orientation and kind table, inversion and LDL^T.
#include "app/coordsys/localisation/fixed_matrix.h"
#include "app/coordsys/localisation/tests/matrix_builder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using K = MatrixKind;
using S = MatrixShape;

// Values are listed row by row and in full, including elements outside the stored part of a kind,
// since Get has to answer for those too. The assertions stop this helper only: after a wrong shape
// the calling test carries on.
void ExpectElements(const FixedMatrix& m, int rows, int columns, std::initializer_list<double> values) {
    ASSERT_EQ(m.GetRows(), rows);
    ASSERT_EQ(m.GetColumns(), columns);
    int index = 0;
    for (double v : values) {
        EXPECT_DOUBLE_EQ(m.Get(index / columns, index % columns), v) << "element " << index;
        ++index;
    }
}

TEST(FixedMatrix, init_checks_shape_and_kind_and_fills_only_the_meaningful_part) {
    // Each dimension is checked by itself: -1 times -1 is a positive count and would pass a test
    // of the product. 3 x 400 fails because 1200 exceeds the capacity of 1024 elements, which 32 x
    // 32 and 1024 x 1 just fill. The kinds other than General need a square shape.
    struct Case {
        int rows, columns;
        K kind;
        bool valid;
    } cases[] = {
        {3, 400, K::General, false},      {0, 5, K::General, false},        {5, 0, K::General, false},
        {-1, -1, K::General, false},      {32, 32, K::General, true},       {1024, 1, K::General, true},
        {2, 3, K::Symmetric, false},      {3, 3, K::Symmetric, true},       {2, 3, K::Diagonal, false},
        {4, 4, K::LowerTriangular, true}, {3, 3, static_cast<K>(2), false}, {1, 1, K::UpperTriangular, true},
    };
    for (const Case& c : cases) {
        FixedMatrix m;
        // Starts from a valid matrix, so a refused Init has to clear the old shape as well and not
        // merely return.
        m.Init(2, 2, 9.0, K::General);
        m.Init(c.rows, c.columns, 1.0, c.kind);
        EXPECT_EQ(m.GetElementCount() > 0, c.valid) << c.rows << "x" << c.columns;
        if (!c.valid) {
            EXPECT_EQ(m.GetRows(), 0);
            EXPECT_EQ(m.GetColumns(), 0);
            EXPECT_EQ(m.GetKind(), K::General);
        }
    }

    FixedMatrix storage;
    storage.Init(3, 3, 5.0, K::General);
    // The symmetric fill writes the upper triangle only and leaves 5s from the first Init below
    // the diagonal. Expanding must overwrite them from the upper half.
    storage.Init(3, 3, 1.0, K::Symmetric);
    EXPECT_EQ(storage.Get(2, 0), 1.0); // read through the upper triangle
    storage.ExpandToGeneral();
    ExpectElements(storage, 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}); // the stale 5s below were never meaningful

    FixedMatrix lower;
    lower.Init(3, 3, 5.0, K::General);
    // For a triangular kind the unused half still holds 5s, and expanding has to turn them into
    // zeros.
    lower.Init(3, 3, 2.0, K::LowerTriangular).ExpandToGeneral();
    ExpectElements(lower, 3, 3, {2, 0, 0, 2, 2, 0, 2, 2, 2});
}

TEST(FixedMatrix, effective_kind_and_shape_classes) {
    // A 1 x 1 matrix counts as Diagonal whatever kind it was given, and a row or column stays
    // General. The shape class separates these before it looks at the kind.
    struct Case {
        FixedMatrix m;
        K effective;
        S shape;
    } cases[] = {
        {FixedMatrix(), K::General, S::Empty},
        {Make(1, 1, {4}), K::Diagonal, S::Scalar},
        {Make(1, 1, {4}, K::Symmetric), K::Diagonal, S::Scalar},
        {Make(1, 3, {1, 2, 3}), K::General, S::Vector},
        {Make(3, 1, {1, 2, 3}), K::General, S::Vector},
        {Make(2, 2, {1, 0, 0, 2}, K::Diagonal), K::Diagonal, S::Diagonal},
        {Make(2, 2, {1, 0, 3, 2}, K::LowerTriangular), K::LowerTriangular, S::LowerTriangular},
        {Make(2, 2, {1, 3, 0, 2}, K::UpperTriangular), K::UpperTriangular, S::UpperTriangular},
        {Make(2, 2, {1, 3, 3, 2}, K::Symmetric), K::Symmetric, S::Symmetric},
        {Make(2, 2, {1, 3, 4, 2}), K::General, S::Square},
        {Make(2, 3, {1, 2, 3, 4, 5, 6}), K::General, S::Rectangular},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.EffectiveKind(), c.effective) << static_cast<int>(c.shape);
        EXPECT_EQ(c.m.Shape(), c.shape);
    }
    EXPECT_TRUE(FixedMatrix::IsKindAllowed(K::General, false));
    // Symmetric is refused when the flag is false, matching the refusal of a 2 x 3 symmetric
    // matrix by Init. The value 7 is no kind at all, so the flag cannot help it.
    EXPECT_FALSE(FixedMatrix::IsKindAllowed(K::Symmetric, false));
    EXPECT_FALSE(FixedMatrix::IsKindAllowed(static_cast<K>(7), true));
}

TEST(FixedMatrix, reads_give_zero_and_writes_are_lost_outside_the_meaningful_part) {
    FixedMatrix m = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(m.Get(5, 5), 0.0);
    EXPECT_EQ(m.Get(-1, 0), 0.0);
    EXPECT_EQ(m.Get(9), 0.0);
    EXPECT_EQ(m.Get(-1), 0.0);
    // A write outside the matrix has to go somewhere harmless. The second access must read 0
    // again, so the 7 may not linger in whatever element was handed out.
    m.At(5, 5) = 7.0;
    EXPECT_EQ(m.At(5, 5), 0.0);
    m.At(9) = 7.0;
    EXPECT_EQ(m.At(9), 0.0);
    EXPECT_EQ(m.Get(7), 8.0); // row-major index

    FixedMatrix upper = m;
    // SetKind changes how storage is read and leaves the numbers alone. Index 6 is row 2, column
    // 0, so access by index has to hide the old 7 just as access by row and column does.
    upper.SetKind(K::UpperTriangular); // storage below the diagonal still holds 4, 7, 8
    EXPECT_EQ(upper.Get(2, 0), 0.0);
    upper.At(2, 0) = 11.0;
    EXPECT_EQ(upper.Get(2, 0), 0.0);
    EXPECT_EQ(upper.Get(6), 0.0);
    upper.ExpandToGeneral();
    ExpectElements(upper, 3, 3, {1, 2, 3, 0, 5, 6, 0, 0, 9});

    FixedMatrix symmetric = m;
    symmetric.SetKind(K::Symmetric);
    symmetric.At(2, 0) = 30.0; // (2, 0) and (0, 2) are one stored element
    EXPECT_EQ(symmetric.Get(0, 2), 30.0);
    FixedMatrix diagonal = m;
    // Off the diagonal, the write is lost and the stored 2, 3, 4, 6, 7 and 8 read as zeros.
    diagonal.SetKind(K::Diagonal);
    diagonal.At(0, 1) = 1.0;
    ExpectElements(diagonal, 3, 3, {1, 0, 0, 0, 5, 0, 0, 0, 9});

    FixedMatrix row = Make(1, 3, {1, 2, 3});
    row.At(2) = 4.0;
    EXPECT_EQ(row.Get(0, 2), 4.0);
}

TEST(FixedMatrix, copies_scales_and_changes_kinds) {
    FixedMatrix general = Make(2, 2, {1, 2, 3, 4});
    FixedMatrix copy;
    // SetKind hands back the matrix itself, so calls can be chained. Assign has to take the kind
    // along with the numbers, or the 2 above the diagonal would reappear on expanding.
    copy.Assign(general.SetKind(K::LowerTriangular));
    EXPECT_EQ(copy.GetKind(), K::LowerTriangular);
    copy.ExpandToGeneral();
    ExpectElements(copy, 2, 2, {1, 0, 3, 4});

    FixedMatrix symmetric = Make(2, 2, {1, 2, 3, 4}, K::Symmetric);
    // The 3 below the diagonal is never read. The shared element 2 must be doubled once, giving 4
    // on both sides and not 8.
    symmetric.Scale(2.0);
    ExpectElements(symmetric, 2, 2, {2, 4, 4, 8});
    FixedMatrix vector = Make(1, 3, {1, 2, 3});
    ExpectElements(vector.Scale(-1.0), 1, 3, {-1, -2, -3});
    // An impossible change of kind empties the matrix, so the element count is how a caller
    // notices it.
    EXPECT_EQ(vector.SetKind(K::Symmetric).GetElementCount(), 0); // a kind a vector cannot have

    FixedMatrix empty;
    empty.Assign(EmptyMatrix);
    EXPECT_EQ(empty.GetElementCount(), 0);
    // Assigning the empty matrix must also clear a target that already has contents.
    copy.Assign(EmptyMatrix);
    EXPECT_EQ(copy.GetElementCount(), 0);
}

TEST(FixedMatrix, resizes_keep_the_overlap) {
    FixedMatrix rows = Make(2, 2, {1, 2, 3, 4}, K::Symmetric);
    // The new shape cannot be symmetric, so the content is first read as a full matrix. Position
    // (1, 0) therefore gets 2 from the upper triangle, not the 3 that lies in storage.
    ExpectElements(rows.Resize(3, 2), 3, 2, {1, 2, 2, 4, 0, 0});
    EXPECT_EQ(rows.GetKind(), K::General);

    FixedMatrix square = Make(2, 2, {1, 2, 3, 4}, K::UpperTriangular);
    square.Resize(3, 3);
    EXPECT_EQ(square.GetKind(), K::UpperTriangular);
    ExpectElements(square, 3, 3, {1, 2, 0, 0, 4, 0, 0, 0, 0});

    FixedMatrix wide = Make(2, 2, {1, 2, 3, 4}, K::LowerTriangular);
    // Position (0, 1) becomes 0 although storage holds 2, because a lower triangular matrix has
    // nothing there.
    ExpectElements(wide.Resize(1, 3), 1, 3, {1, 0, 0});
    FixedMatrix single = Make(1, 1, {5});
    ExpectElements(single.Resize(2, 3), 2, 3, {5, 0, 0, 0, 0, 0});
    EXPECT_EQ(single.GetKind(), K::General);
    // 33 x 32 is 1056 elements, above the capacity, and the old content is given up as well.
    EXPECT_EQ(single.Resize(33, 32).GetElementCount(), 0);

    FixedMatrix row = Make(1, 3, {1, 2, 3});
    ExpectElements(row.ResizeVector(5), 1, 5, {1, 2, 3, 0, 0});
    ExpectElements(row.ResizeVector(2), 1, 2, {1, 2});
    FixedMatrix column = Make(3, 1, {1, 2, 3});
    ExpectElements(column.ResizeVector(4), 4, 1, {1, 2, 3, 0});
    FixedMatrix none;
    // A row stays a row and a column stays a column, but an empty matrix has no direction and
    // becomes a column.
    ExpectElements(none.ResizeVector(5), 5, 1, {0, 0, 0, 0, 0});
    EXPECT_EQ(none.ResizeVector(1025).GetElementCount(), 0);
    FixedMatrix matrix = Make(2, 2, {1, 2, 3, 4});
    // A full matrix is reduced to its first column, 1 and 3, and then padded with a zero.
    ExpectElements(matrix.ResizeVector(3), 3, 1, {1, 3, 0});
}

TEST(FixedMatrix, products_orient_vectors_and_keep_the_kind_of_their_factors) {
    const FixedMatrix column = Make(3, 1, {1, 2, 3}), row = Make(1, 3, {4, 5, 6});
    // 1*4 + 2*5 + 3*6 = 32 in either order. Code that needs the 3 x 3 product of two vectors
    // cannot get it from Multiply.
    ExpectElements(column.Multiply(row), 1, 1, {32}); // a dot product, never an outer product
    ExpectElements(row.Multiply(column), 1, 1, {32});
    EXPECT_EQ(column.Multiply(Make(1, 2, {1, 2})).GetElementCount(), 0);
    const FixedMatrix rect = Make(2, 3, {1, 2, 3, 4, 5, 6});
    FixedMatrix product = rect.Multiply(column);
    ExpectElements(product, 2, 1, {14, 32});
    // The row is taken as a column because its length matches the three columns of the left
    // factor. If the length fits neither way, the result is empty.
    ExpectElements(rect.Multiply(row), 2, 1, {32, 77});
    EXPECT_EQ(rect.Multiply(Make(2, 1, {1, 1})).GetElementCount(), 0);
    ExpectElements(Make(1, 2, {1, 1}).Multiply(rect), 1, 3, {5, 7, 9});
    EXPECT_EQ(rect.Multiply(EmptyMatrix).GetElementCount(), 0);

    // A 1 x 1 factor acts as a number on either side, so the other factor keeps its shape and
    // kind.
    FixedMatrix scaled = Make(1, 1, {2}).Multiply(Make(2, 2, {1, 2, 3, 4}, K::Symmetric));
    EXPECT_EQ(scaled.GetKind(), K::Symmetric);
    ExpectElements(scaled, 2, 2, {2, 4, 4, 8});
    ExpectElements(rect.Multiply(Make(1, 1, {-1})), 2, 3, {-1, -2, -3, -4, -5, -6});

    // The 9s sit where the kind says nothing is stored; one showing up in a product would mean
    // that storage was read directly.
    const FixedMatrix d = Make(2, 2, {2, 9, 9, 3}, K::Diagonal), l = Make(2, 2, {1, 9, 2, 3}, K::LowerTriangular),
                      u = Make(2, 2, {1, 2, 9, 3}, K::UpperTriangular), s = Make(2, 2, {1, 2, 9, 3}, K::Symmetric),
                      g = Make(2, 2, {1, 2, 3, 4});
    struct Case {
        // The table holds references, so the factors must be named objects that outlive it, not
        // temporaries.
        const FixedMatrix &left, &right;
        K kind;
        std::vector<double> full;
    } cases[] = {
        {d, d, K::Diagonal, {4, 0, 0, 9}},        {d, l, K::LowerTriangular, {2, 0, 6, 9}},
        {d, u, K::UpperTriangular, {2, 4, 0, 9}}, {l, d, K::LowerTriangular, {2, 0, 4, 9}},
        {l, l, K::LowerTriangular, {1, 0, 8, 9}}, {l, u, K::General, {1, 2, 2, 13}},
        {u, d, K::UpperTriangular, {2, 6, 0, 9}}, {u, l, K::General, {5, 6, 6, 9}},
        {u, u, K::UpperTriangular, {1, 8, 0, 9}}, {s, d, K::General, {2, 6, 4, 9}},
        {g, u, K::General, {1, 8, 3, 18}},        {d, s, K::General, {2, 4, 6, 9}},
    };
    // The kind survives only where the algebra guarantees it: triangular factors of the same side,
    // or one with a diagonal. Lower times upper is General even though 1, 2, 2, 13 happens to be
    // symmetric, and so is symmetric times diagonal.
    for (const Case& c : cases) {
        FixedMatrix result = c.left.Multiply(c.right);
        EXPECT_EQ(result.GetKind(), c.kind);
        result.ExpandToGeneral();
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(result.Get(i), c.full[i]) << i;
    }
}

TEST(FixedMatrix, weighted_normal_product_needs_a_symmetric_or_diagonal_weight) {
    const FixedMatrix a = Make(3, 2, {1, 0, 1, 1, 1, 2});
    const FixedMatrix w = Make(3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3}, K::Diagonal);
    FixedMatrix out;
    FixedMatrix n = a.TransposeWeightedProduct(w, &out);
    EXPECT_EQ(n.GetKind(), K::Symmetric);
    // With rows (1, 0), (1, 1), (1, 2) and weights 1, 2, 3 the elements are 1+2+3 = 6, 2+6 = 8 and
    // 2+12 = 14. The optional output receives the transposed matrix times the weight, which a
    // solver needs for its right-hand side.
    ExpectElements(n, 2, 2, {6, 8, 8, 14});
    ExpectElements(out, 2, 3, {1, 2, 3, 0, 2, 6});
    // The numbers are the same as in w, but the kind is General. It is the declared kind that
    // decides, and the values are not examined for symmetry.
    EXPECT_EQ(a.TransposeWeightedProduct(Make(3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3})).GetElementCount(), 0);
    EXPECT_EQ(a.TransposeWeightedProduct(Make(2, 2, {1, 0, 0, 1}, K::Diagonal)).GetElementCount(), 0);
    EXPECT_EQ(EmptyMatrix.TransposeWeightedProduct(w).GetElementCount(), 0);

    const FixedMatrix v = Make(1, 3, {1, 2, 3});
    // The row is treated as a column of three observations: 1*1 + 2*4 + 3*9 = 36.
    ExpectElements(v.TransposeWeightedProduct(w, &out), 1, 1, {36});
    ExpectElements(out, 1, 3, {1, 4, 9});
    EXPECT_EQ(v.TransposeWeightedProduct(Make(1, 1, {2})).GetElementCount(), 0);

    // Transposing swaps the triangles, and a diagonal weight keeps the swapped kind. A full
    // symmetric weight fills the product, so it is General for each kind listed.
    struct Case {
        K aKind;
        K outKind;
    } kinds[] = {{K::Diagonal, K::Diagonal},
                 {K::LowerTriangular, K::UpperTriangular},
                 {K::UpperTriangular, K::LowerTriangular},
                 {K::Symmetric, K::General}};
    for (const Case& c : kinds) {
        const FixedMatrix square = Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, c.aKind);
        square.TransposeWeightedProduct(w, &out);
        EXPECT_EQ(out.GetKind(), c.outKind);
        square.TransposeWeightedProduct(Make(3, 3, {2, 1, 0, 1, 2, 1, 0, 1, 2}, K::Symmetric), &out);
        EXPECT_EQ(out.GetKind(), K::General);
    }
}

TEST(FixedMatrix, inverses_by_shape_class) {
    // The first diagonal element is 0 although the matrix can be inverted, so elimination without
    // a row exchange would fail here.
    FixedMatrix swap = Make(2, 2, {0, 1, 1, 0}).Inverse();
    ExpectElements(swap, 2, 2, {0, 1, 1, 0});
    EXPECT_EQ(Make(2, 2, {1, 2, 2, 4}).Inverse().GetElementCount(), 0);
    EXPECT_EQ(Make(2, 3, {1, 2, 3, 4, 5, 6}).Inverse().GetElementCount(), 0);
    EXPECT_EQ(Make(3, 1, {1, 2, 3}).Inverse().GetElementCount(), 0);
    EXPECT_EQ(EmptyMatrix.Inverse().GetElementCount(), 0);
    FixedMatrix scalar = Make(1, 1, {4}).Inverse();
    ExpectElements(scalar, 1, 1, {0.25});
    EXPECT_EQ(scalar.GetKind(), K::Diagonal);
    // A value this small counts as zero. The singular cases below likewise give an empty matrix,
    // not infinities.
    EXPECT_EQ(Make(1, 1, {1e-21}).Inverse().GetElementCount(), 0);
    EXPECT_EQ(Make(2, 2, {1, 0, 0, 0}, K::Diagonal).Inverse().GetElementCount(), 0);
    EXPECT_EQ(Make(2, 2, {1, 5, 0, 0}, K::UpperTriangular).Inverse().GetElementCount(), 0);
    EXPECT_EQ(Make(2, 2, {0, 0, 5, 1}, K::LowerTriangular).Inverse().GetElementCount(), 0);

    ExpectElements(Make(2, 2, {1, 1, -1, 1}).Inverse(), 2, 2, {0.5, -0.5, 0.5, 0.5});
    // Read as rows (2, 4) and (0, 4): the corner of the inverse is -4 / (2 * 4) = -0.5. The 9 must
    // not enter, and the kind is kept.
    FixedMatrix upper = Make(2, 2, {2, 4, 9, 4}, K::UpperTriangular).Inverse();
    EXPECT_EQ(upper.GetKind(), K::UpperTriangular);
    ExpectElements(upper, 2, 2, {0.5, -0.5, 0, 0.25});
    FixedMatrix lower = Make(2, 2, {2, 9, 4, 4}, K::LowerTriangular).Inverse();
    EXPECT_EQ(lower.GetKind(), K::LowerTriangular);
    ExpectElements(lower, 2, 2, {0.5, 0, -0.5, 0.25});
    FixedMatrix symmetric = Make(2, 2, {2, 1, 9, 2}, K::Symmetric).Inverse();
    EXPECT_EQ(symmetric.GetKind(), K::Symmetric);
    // The determinant is 2*2 - 1*1 = 3. Using the stored 9 instead of the mirrored 1 would make it
    // -5.
    ExpectElements(symmetric, 2, 2, {2.0 / 3, -1.0 / 3, -1.0 / 3, 2.0 / 3});
}

TEST(FixedMatrix, factors_ldl_from_the_upper_triangle) {
    FixedMatrix l, d;
    ASSERT_TRUE(Make(2, 2, {4, 2, 2, 3}, K::Symmetric).FactorLDL(l, d));
    EXPECT_EQ(l.GetKind(), K::LowerTriangular);
    // The first pivot is 4, the factor below it 2 / 4 = 0.5, and the second pivot 3 - 0.5 * 0.5 *
    // 4 = 2.
    ExpectElements(l, 2, 2, {1, 0, 0.5, 1});
    EXPECT_EQ(d.GetKind(), K::Diagonal);
    ExpectElements(d, 2, 2, {4, 0, 0, 2});
    // A general matrix is taken as the symmetric matrix of its upper triangle.
    ASSERT_TRUE(Make(2, 2, {4, 2, 99, 3}).FactorLDL(l, d));
    ExpectElements(d, 2, 2, {4, 0, 0, 2});
    ASSERT_TRUE(Make(2, 2, {3, 0, 0, 5}, K::Diagonal).FactorLDL(l, d));
    ExpectElements(l, 2, 2, {1, 0, 0, 1});
    ExpectElements(d, 2, 2, {3, 0, 0, 5});

    // The first matrix can be inverted, yet it is refused, because the factorisation does not
    // reorder rows to get past a zero pivot. In the second, the last pivot is 4 - 2 * 2 * 1 = 0.
    const FixedMatrix refused[] = {
        Make(2, 2, {0, 1, 1, 3}, K::Symmetric), // first pivot zero
        Make(2, 2, {1, 2, 2, 4}, K::Symmetric), // last pivot zero
        Make(2, 2, {1, 0, 0, 0}, K::Diagonal),  Make(2, 3, {1, 2, 3, 4, 5, 6}), FixedMatrix(),
    };
    for (const FixedMatrix& m : refused) {
        // Both outputs start with one element, so a failed call has to empty them and cannot leave
        // an earlier factorisation behind.
        l.Init(1, 1, 1.0, K::General);
        d.Init(1, 1, 1.0, K::General);
        EXPECT_FALSE(m.FactorLDL(l, d));
        EXPECT_EQ(l.GetElementCount(), 0);
        EXPECT_EQ(d.GetElementCount(), 0);
    }
}

} // namespace
