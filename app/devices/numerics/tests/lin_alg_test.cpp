/*
 * Checks the Gauss and Cholesky solvers on small systems that can be worked by hand and on stored
 * reference results for 1 to 10 unknowns. Decompose writes its factors into the matrix it is
 * given, so a test that needs the original values later loads them a second time. Solve, Invert
 * and Refine build on the solver's own last decomposition, and the tests expect 0 from them when
 * there is none.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "app/devices/numerics/lin_alg.h"
#include "app/devices/numerics/tests/expected_data.h"

namespace {

void Load(TMtx<double>& m, int n, const std::vector<double>& rowMajor) {
    m.Resize(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m(i, j) = rowMajor[i * n + j];
}

// The tolerance is relative above magnitude 1 and absolute below it: at 1e-12, an expected 200 may
// be off by 2e-10 and an expected 0.01 by 1e-12.
void ExpectRelative(double actual, double expected, double tolerance, const char* what, int i) {
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::max(1.0, std::fabs(expected))) << what << " " << i;
}

TEST(CGauss, one_by_one_fails_on_zero_and_succeeds_with_condition_one) {
    CGauss gauss;
    TMtx<double> m(1, 1);
    m(0, 0) = 0.0;
    EXPECT_EQ(gauss.Decompose(&m), 0);
    EXPECT_EQ(gauss.IsDecomposed(), 0);
    double b[1] = {4.0};
    // This failing call must also leave b alone: the later result 2 comes from 4 / 2 with the same
    // b.
    EXPECT_EQ(gauss.Solve(b, nullptr), 0);
    m(0, 0) = 2.0;
    ASSERT_EQ(gauss.Decompose(&m), 1);
    EXPECT_EQ(gauss.GetCondition(), 1.0);
    ASSERT_EQ(gauss.Solve(b, nullptr), 1);
    EXPECT_EQ(b[0], 2.0);
}

TEST(CGauss, singular_pair_of_rows_fails_with_the_largest_condition) {
    CGauss gauss;
    TMtx<double> m;
    // The second row is twice the first, and eliminating with the larger pivot 2 leaves 2 - 0.5 *
    // 4 = 0 exactly, so the failure does not hinge on rounding.
    Load(m, 2, {1, 2, 2, 4});
    EXPECT_EQ(gauss.Decompose(&m), 0);
    EXPECT_EQ(gauss.GetCondition(), DBL_MAX);
    // The failing row is the last one, whose pivot entry is 0.
    EXPECT_EQ(gauss.FailureIndex(), 0);
    TMtx<double> out;
    EXPECT_EQ(gauss.Invert(out), 0);
}

TEST(CLinAlg, requests_that_are_not_square_fail_without_touching_the_matrix) {
    CGauss gauss;
    CCholesky cholesky;
    TMtx<double> m;
    Load(m, 3, {4, 1, 0, 1, 3, 1, 0, 1, 2});
    const std::vector<double> before(m.Store(), m.Store() + 9);
    EXPECT_EQ(gauss.Decompose(&m, 3, 2), 0);
    EXPECT_EQ(cholesky.Decompose(&m, 2, 3), 0);
    // This request is square but larger than the 3 by 3 matrix. The comparison with the copy taken
    // before covers all three refused requests on m.
    EXPECT_EQ(gauss.Decompose(&m, 4, 4), 0);
    TMtx<double> packed(3, 3, 0, TMtx<double>::Lower);
    EXPECT_EQ(cholesky.Decompose(&packed), 0);
    EXPECT_EQ(std::vector<double>(m.Store(), m.Store() + 9), before);
}

TEST(CCholesky, a_non_positive_leading_minor_names_its_row) {
    CCholesky cholesky;
    TMtx<double> m;
    // Leading minors 4, 4 * 1 - 2 * 2 = 0.
    Load(m, 3, {4, 2, 0, 2, 1, 1, 0, 1, 3});
    EXPECT_EQ(cholesky.Decompose(&m), 0);
    // The index counts from 0: the first row passes with minor 4, the second fails with minor 0,
    // and the third is not reached.
    EXPECT_EQ(cholesky.FailureIndex(), 1);
    Load(m, 2, {-1, 0, 0, 1});
    EXPECT_EQ(cholesky.Decompose(&m), 0);
    EXPECT_EQ(cholesky.FailureIndex(), 0);
}

// Both solvers run through the base class on 2 x0 + x1 = 3, x0 + 3 x1 = 5, whose determinant is 5,
// so x0 = (9 - 5) / 5 = 0.8 and x1 = (10 - 3) / 5 = 1.4. The call with a separate x comes first,
// because the one with null overwrites b with the solution.
TEST(CLinAlg, solve_in_place_or_into_x_leaving_b) {
    for (int which = 0; which < 2; ++which) {
        std::unique_ptr<CLinAlg> solver;
        if (which == 0)
            solver = std::make_unique<CGauss>();
        else
            solver = std::make_unique<CCholesky>();
        TMtx<double> m;
        Load(m, 2, {2, 1, 1, 3});
        ASSERT_EQ(solver->Decompose(&m), 1);
        double b[2] = {3, 5}, x[2] = {};
        ASSERT_EQ(solver->Solve(b, x), 1);
        EXPECT_EQ(b[0], 3);
        EXPECT_EQ(b[1], 5);
        EXPECT_NEAR(x[0], 0.8, 1e-15);
        EXPECT_NEAR(x[1], 1.4, 1e-15);
        ASSERT_EQ(solver->Solve(b, nullptr), 1);
        EXPECT_NEAR(b[0], 0.8, 1e-15);
        EXPECT_NEAR(b[1], 1.4, 1e-15);
        EXPECT_EQ(solver->Solve(nullptr, x), 0);
    }
}

TEST(CLinAlg, names_and_ids) {
    CGauss gauss;
    CCholesky cholesky;
    CGauss named("mine");
    EXPECT_STREQ(gauss.Name(), "Gauss elimination");
    EXPECT_STREQ(cholesky.Name(), "Cholesky decomposition");
    EXPECT_STREQ(named.Name(), "mine");
    EXPECT_EQ(gauss.MethodId(), 9);
    EXPECT_EQ(cholesky.MethodId(), 8);
    EXPECT_EQ(gauss.GetCondition(), -1.0);
}

// Systems of 1 to 10 unknowns against numpy.linalg.solve and inv, scipy.linalg.lu_factor and
// numpy.linalg.cholesky (tests/data/make_expected.py).
TEST(CLinAlg, agrees_with_numpy_and_scipy) {
    const std::vector<ExpectedRecord> cases = ReadExpected("linear.txt", "n");
    // ReadExpected returns an empty list when the file cannot be opened; without this check the
    // loop would then pass without testing anything.
    ASSERT_EQ(cases.size(), 10u);
    for (const ExpectedRecord& c : cases) {
        const int n = static_cast<int>(std::lround(std::stod(c.name)));
        SCOPED_TRACE(n);
        TMtx<double> a, lu, inv;
        Load(a, n, c["A"]);
        Load(lu, n, c["A"]);
        CGauss gauss;
        ASSERT_EQ(gauss.Decompose(&lu), 1);
        // Pivots() counts rows from 1 and the reference from 0, hence the - 1. The last row has no
        // other row left to swap with, so it is not compared, and n = 1 checks no pivot.
        for (int i = 0; i < n - 1; ++i)
            EXPECT_EQ(gauss.Pivots()[i] - 1, c["piv"][i]) << i;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j)
                ExpectRelative(lu(i, j), c["U"][i * n + j], 1e-13, "U", i * n + j);
        std::vector<double> x = c["b"];
        ASSERT_EQ(gauss.Solve(x.data(), nullptr), 1);
        for (int i = 0; i < n; ++i)
            ExpectRelative(x[i], c["x"][i], 1e-12, "gauss x", i);
        ASSERT_EQ(gauss.Invert(inv), 1);
        for (int i = 0; i < n * n; ++i)
            ExpectRelative(inv(i / n, i % n), c["inv"][i], 1e-12, "inverse", i);

        // Refinement from a disturbed solution comes back to it.
        std::vector<double> y = x;
        for (double& v : y)
            v *= 1.0 + 1e-6;
        TMtx<double> s, factor;
        Load(s, n, c["S"]);
        // Decompose overwrites factor, while s keeps the matrix itself, which Refine needs further
        // down.
        Load(factor, n, c["S"]);
        CCholesky cholesky;
        ASSERT_EQ(cholesky.Decompose(&factor), 1);
        for (int i = 0; i < n; ++i) {
            ExpectRelative(cholesky.Diagonal()[i], c["L"][i * n + i], 1e-13, "L diagonal", i);
            for (int j = 0; j < i; ++j) {
                ExpectRelative(factor(i, j), c["L"][i * n + j], 1e-13, "L", i * n + j);
                // The factor is mirrored into the upper triangle, so both halves must agree
                // exactly; its diagonal is read from Diagonal() instead.
                EXPECT_EQ(factor(j, i), factor(i, j));
            }
        }
        std::vector<double> xs = c["b"], solved(n);
        ASSERT_EQ(cholesky.Solve(xs.data(), solved.data()), 1);
        for (int i = 0; i < n; ++i)
            ExpectRelative(solved[i], c["xs"][i], 1e-12, "cholesky x", i);
        ASSERT_EQ(cholesky.Invert(inv), 1);
        std::vector<double> z = solved;
        // A relative disturbance of 1e-6 is far above the 1e-12 allowed afterwards, so a Refine
        // that changed nothing would fail for solution entries larger than 1e-6.
        for (double& v : z)
            v *= 1.0 + 1e-6;
        // Gauss-Seidel converges on the symmetric positive definite system.
        ASSERT_EQ(cholesky.Refine(s, z.data(), c["b"].data()), 1);
        for (int i = 0; i < n; ++i)
            ExpectRelative(z[i], c["xs"][i], 1e-12, "refined", i);
    }
}

TEST(CLinAlg, refine_fails_on_a_zero_diagonal_and_before_a_decomposition) {
    CCholesky cholesky;
    TMtx<double> a;
    Load(a, 2, {2, 1, 1, 3});
    double x[2] = {0, 0}, b[2] = {1, 1};
    // This has to run before the first Decompose on this solver, as it checks the refusal without
    // a decomposition.
    EXPECT_EQ(cholesky.Refine(a, x, b), 0);
    TMtx<double> f;
    Load(f, 2, {2, 1, 1, 3});
    ASSERT_EQ(cholesky.Decompose(&f), 1);
    EXPECT_EQ(cholesky.Refine(a, x, nullptr), 0);
    TMtx<double> zero;
    Load(zero, 2, {0, 1, 1, 3});
    EXPECT_EQ(cholesky.Refine(zero, x, b), 0);
    // Starting from 0, Gauss-Seidel sweeps give x0 = 0.5, then 0.41667, and approach 0.4; the
    // error of x0 shrinks by a factor of 6 per sweep.
    ASSERT_EQ(cholesky.Refine(a, x, b), 1);
    EXPECT_NEAR(x[0], 0.4, 1e-14);
    EXPECT_NEAR(x[1], 0.2, 1e-14);
}

TEST(CLinAlg, inverts_into_a_packed_triangle_only_what_it_stores) {
    CCholesky cholesky;
    TMtx<double> f;
    Load(f, 2, {2, 1, 1, 3});
    ASSERT_EQ(cholesky.Decompose(&f), 1);
    // The determinant is 5, so the inverse is {3, -1, -1, 2} / 5. Only the three stored elements
    // are read back, and the target keeps its triangular kind.
    TMtx<double> lower(2, 2, 0, TMtx<double>::Lower);
    ASSERT_EQ(cholesky.Invert(lower), 1);
    EXPECT_EQ(lower.Kind(), TMtx<double>::Lower);
    EXPECT_NEAR(lower(0, 0), 0.6, 1e-15);
    EXPECT_NEAR(lower(1, 0), -0.2, 1e-15);
    EXPECT_NEAR(lower(1, 1), 0.4, 1e-15);
    TMtx<double> band(2, 2, 1, TMtx<double>::Band);
    ASSERT_EQ(cholesky.Invert(band), 1);
    // A band target is turned into a full matrix, since the inverse of a band matrix generally has
    // elements outside the band.
    EXPECT_EQ(band.Kind(), TMtx<double>::Full);
}

} // namespace
