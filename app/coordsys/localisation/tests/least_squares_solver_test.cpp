// Acceptance of a least-squares problem, square systems by inversion, overdetermined ones through
// the normal equations, and what a refused or failed call leaves behind.
#include "app/coordsys/localisation/least_squares_solver.h"
#include "app/coordsys/localisation/tests/matrix_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// The Diagonal kind matters here: the same ones and zeros stored as a General matrix are expected
// to be refused as a cofactor in the refusal cases below.
FixedMatrix Identity(int n) {
    FixedMatrix m;
    return m.Init(n, n, 1.0, MatrixKind::Diagonal);
}

TEST(LeastSquaresSolver, weighted_means_and_square_systems) {
    // With a column of ones as the design, the single unknown is the mean of the observations,
    // each weighted by the inverse of its cofactor. Unit cofactors give (1 + 2 + 6) / 3 = 3. A
    // cofactor of 0.5 doubles the weight of the third observation: (1 + 2 + 2 * 6) / 4 = 3.75,
    // whether the matrix is stored as diagonal or symmetric.
    const FixedMatrix ones = Make(3, 1, {1, 1, 1}), l = Make(3, 1, {1, 2, 6});
    struct Case {
        FixedMatrix q;
        double x;
    } means[] = {
        {Identity(3), 3.0},
        {Make(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 0.5}, MatrixKind::Diagonal), 3.75},
        {Make(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 0.5}, MatrixKind::Symmetric), 3.75},
    };
    for (const Case& c : means) {
        LeastSquaresSolver solver;
        ASSERT_TRUE(solver.Solve(ones, l, c.q));
        ASSERT_EQ(solver.Solution().GetRows(), 1);
        EXPECT_NEAR(solver.Solution().Get(0), c.x, 1e-15);
    }

    // A square system ignores the cofactor values, but not its shape.
    const FixedMatrix a = Make(2, 2, {2, 0, 0, 4}), b = Make(1, 2, {2, 8});
    // The observations are passed as a 1 x 2 row, yet the solution must come back as a 2 x 1
    // column. 2x = 2 and 4y = 8 give 1 and 2 under either cofactor.
    for (const FixedMatrix& q : {Identity(2), Make(2, 2, {1e-30, 5, 5, 7}, MatrixKind::Symmetric)}) {
        LeastSquaresSolver solver;
        ASSERT_TRUE(solver.Solve(a, b, q));
        EXPECT_EQ(solver.Solution().GetRows(), 2);
        EXPECT_EQ(solver.Solution().GetColumns(), 1);
        EXPECT_DOUBLE_EQ(solver.Solution().Get(0), 1.0);
        EXPECT_DOUBLE_EQ(solver.Solution().Get(1), 2.0);
    }

    // An overdetermined straight line through the normal equations.
    LeastSquaresSolver line;
    // The points (0, 1), (1, 3) and (2, 5) lie exactly on 1 + 2t, so the residuals vanish and the
    // unknowns are the intercept 1 and the slope 2.
    ASSERT_TRUE(line.Solve(Make(3, 2, {1, 0, 1, 1, 1, 2}), Make(3, 1, {1, 3, 5}), Identity(3)));
    EXPECT_NEAR(line.Solution().Get(0), 1.0, 1e-14);
    EXPECT_NEAR(line.Solution().Get(1), 2.0, 1e-14);
}

TEST(LeastSquaresSolver, refusals_and_failures_leave_no_solution) {
    const FixedMatrix a = Make(3, 2, {1, 0, 1, 1, 1, 2}), l = Make(3, 1, {1, 3, 5});
    // The two pivot cases fail at different steps of the factorisation. A zero first column gives
    // the normal matrix [0 0; 0 14]. A second column twice the first gives [3 6; 6 12], whose last
    // pivot is 12 - 6 * 6 / 3 = 0.
    struct Case {
        const char* what;
        FixedMatrix design, observed, cofactor;
    } cases[] = {
        {"observations of another count", a, Make(2, 1, {1, 3}), Identity(3)},
        {"general cofactor matrix", a, l, Make(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1})},
        {"cofactor of another size", a, l, Identity(2)},
        {"fewer observations than unknowns", Make(2, 3, {1, 2, 3, 4, 5, 6}), Make(2, 1, {1, 2}), Identity(2)},
        {"no design matrix", FixedMatrix(), l, Identity(3)},
        {"observations not a vector", a, Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), Identity(3)},
        {"singular square design", Make(2, 2, {1, 2, 2, 4}), Make(2, 1, {1, 2}), Identity(2)},
        {"zero first pivot of the normal matrix", Make(3, 2, {0, 1, 0, 2, 0, 3}), l, Identity(3)},
        {"zero last pivot of the normal matrix", Make(3, 2, {1, 2, 1, 2, 1, 2}), l, Identity(3)},
        {"singular cofactor matrix", a, l, Make(3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 1}, MatrixKind::Diagonal)},
    };
    for (const Case& c : cases) {
        LeastSquaresSolver solver;
        // This solve must succeed first, otherwise there would be no earlier solution for the
        // refused call to hide.
        ASSERT_TRUE(solver.Solve(a, l, Identity(3)));
        EXPECT_FALSE(solver.Solve(c.design, c.observed, c.cofactor)) << c.what;
        // An earlier solution is hidden, and reading an unknown gives 0.
        EXPECT_EQ(solver.Solution().GetElementCount(), 0) << c.what;
        EXPECT_EQ(solver.Solution().Get(0), 0.0) << c.what;
    }
}

} // namespace
