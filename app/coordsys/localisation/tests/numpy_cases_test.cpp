// Products, weighted normal products, inverses, LDL^T factors and weighted least squares on random
// matrices of every kind, against numpy (tests/data/make_matrix_cases.py writes the cases).
#include "app/coordsys/localisation/fixed_matrix.h"
#include "app/coordsys/localisation/least_squares_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A matrix as the case file gives it: every element is present in row-major order, whatever the
// kind. The kind is the number that ToMatrix casts to MatrixKind.
struct Full {
    int kind = 0, rows = 0, columns = 0;
    std::vector<double> values;
};

// Reads the kind, the two sizes and then rows * columns values, leaving the stream at the next
// matrix. Successive calls on one line therefore have to follow the order in which the case was
// written.
Full ReadFull(std::istream& in) {
    Full f;
    in >> f.kind >> f.rows >> f.columns;
    f.values.resize(static_cast<std::size_t>(f.rows * f.columns));
    for (double& v : f.values)
        in >> v;
    return f;
}

// The matrix of that kind; only the meaningful part is written, the rest is left as garbage.
FixedMatrix ToMatrix(const Full& f) {
    FixedMatrix m;
    // The filler is far from a plausible element, so an operation that reads the part a kind
    // leaves meaningless shows up as a wrong result.
    m.Init(f.rows, f.columns, -777.0, MatrixKind::General);
    m.SetKind(static_cast<MatrixKind>(f.kind));
    // Kind 1 gets its upper triangle alone, j >= i; below the diagonal nothing is written.
    for (int i = 0; i < f.rows; ++i)
        for (int j = 0; j < f.columns; ++j)
            if (f.kind != 1 || j >= i)
                m.At(i, j) = f.values[static_cast<std::size_t>(i * f.columns + j)];
    return m;
}

// Checks the element count rather than the shape. A failed ASSERT leaves this helper only, and the
// calling test goes on.
void ExpectClose(const FixedMatrix& ours, const Full& expected, const std::string& what) {
    ASSERT_EQ(ours.GetElementCount(), expected.rows * expected.columns) << what;
    // The tolerance follows the largest expected element but never drops below 1e-12: a largest
    // value of 5000 allows 5e-9, and one of 0.01 still allows 1e-12.
    double scale = 1.0;
    for (double v : expected.values)
        scale = std::max(scale, std::fabs(v));
    // A row or column is read by its running index, so a vector compares equal whichever way it is
    // laid out.
    const bool vector = expected.rows == 1 || expected.columns == 1;
    for (int i = 0; i < expected.rows; ++i)
        for (int j = 0; j < expected.columns; ++j) {
            const int index = i * expected.columns + j;
            const double value = vector ? ours.Get(index) : ours.Get(i, j);
            EXPECT_NEAR(value, expected.values[static_cast<std::size_t>(index)], 1e-12 * scale)
                << what << " at " << i << "," << j;
        }
}

TEST(NumpyCases, every_operation_agrees_with_numpy) {
    std::ifstream file(VELTRA_TEST_DATA "/matrix_cases.txt");
    ASSERT_TRUE(file.good());
    std::string line;
    int count = 0;
    // One case per line: the operation's name, its operands, then the expected results. The count
    // is raised for each line, so the name in a failure message gives the line of the data file.
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        const std::string what = op + " line " + std::to_string(++count);
        if (op == "product") {
            const Full a = ReadFull(in), b = ReadFull(in), c = ReadFull(in);
            ExpectClose(ToMatrix(a).Multiply(ToMatrix(b)), c, what);
        } else if (op == "weighted") {
            const Full a = ReadFull(in), w = ReadFull(in), n = ReadFull(in), out = ReadFull(in);
            FixedMatrix product;
            // One call yields two results to check: the normal matrix as the return value and a
            // second product through the pointer.
            const FixedMatrix normal = ToMatrix(a).TransposeWeightedProduct(ToMatrix(w), &product);
            EXPECT_EQ(normal.GetKind(), MatrixKind::Symmetric) << what;
            ExpectClose(normal, n, what);
            ExpectClose(product, out, what + " out");
        } else if (op == "inverse") {
            const Full a = ReadFull(in), inverse = ReadFull(in);
            const FixedMatrix ours = ToMatrix(a).Inverse();
            // An inverse must keep the kind of its operand; for kind 0 no particular kind is
            // demanded.
            if (a.kind != 0) {
                EXPECT_EQ(ours.GetKind(), static_cast<MatrixKind>(a.kind)) << what;
            }
            ExpectClose(ours, inverse, what);
        } else if (op == "ldl") {
            const Full n = ReadFull(in), l = ReadFull(in), d = ReadFull(in);
            FixedMatrix lower, diagonal;
            ASSERT_TRUE(ToMatrix(n).FactorLDL(lower, diagonal)) << what;
            ExpectClose(lower, l, what + " L");
            ExpectClose(diagonal, d, what + " D");
        } else if (op == "solve") {
            const Full a = ReadFull(in), l = ReadFull(in), q = ReadFull(in), x = ReadFull(in);
            LeastSquaresSolver solver;
            ASSERT_TRUE(solver.Solve(ToMatrix(a), ToMatrix(l), ToMatrix(q))) << what;
            ExpectClose(solver.Solution(), x, what);
        } else {
            ADD_FAILURE() << "unknown case " << op;
        }
    }
    // Guards against a truncated data file, which would otherwise pass with fewer cases. It has to
    // change when cases are added.
    EXPECT_EQ(count, 56);
}

} // namespace
