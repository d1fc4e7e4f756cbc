/*
 * Factorises a square matrix in place, then solves, inverts or refines with the result.
 * BeginDecompose stores a pointer to the caller's matrix, and Solve reads the factors through it,
 * so the matrix must stay alive and unchanged for as long as solutions are wanted. Invert is built
 * on the virtual Solve and so serves both methods, while Refine takes the undecomposed matrix and
 * uses only the size from the decomposition. CCholesky needs a symmetric positive definite matrix;
 * CGauss exchanges rows and manages without that.
 */
#include "app/devices/numerics/lin_alg.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

CLinAlg::CLinAlg(int methodId, const char* name) : methodId_(methodId) {
    // name_ starts as zeros and its last byte is not written, so a cut name stays terminated.
    std::strncpy(name_, name, sizeof(name_) - 1);
}

CLinAlg::~CLinAlg() = default;

double CLinAlg::GetCondition() {
    return condition_;
}

int CLinAlg::BeginDecompose(TMtx<double>* matrix, int& n, int& m) {
    if (matrix == nullptr)
        return 0;
    if (n < 1)
        n = matrix->Cols();
    if (m < 1)
        m = matrix->Rows();
    // The solvers address (i, j) and (j, i) for every pair: only a full matrix stores them all.
    if (n != m || n < 1 || n > matrix->Cols() || m > matrix->Rows() || matrix->Kind() != TMtx<double>::Full)
        return 0;
    matrix_ = matrix;
    n_ = n;
    decomposed_ = 0;
    failureIndex_ = -1;
    return 1;
}

// Solving for unit column j gives column j of the inverse. out must not be the decomposed matrix,
// whose factors Solve is still reading.
int CLinAlg::Invert(TMtx<double>& out) {
    if (!decomposed_ || matrix_ == nullptr)
        return 0;
    const int n = n_;
    const int kind = (out.Kind() >= 1 && out.Kind() <= 3) ? out.Kind() : TMtx<double>::Full;
    if (!out.Resize(n, n, kind, 0))
        return 0;
    TVec<double> unit;
    if (!unit.Resize(n, zero_))
        return 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            unit[i] = zero_;
        unit[j] = 1.0;
        if (!Solve(unit.Data(), nullptr))
            return 0;
        for (int i = 0; i < n; ++i)
            if (out.IsStored(i, j))
                out(i, j) = unit[i];
    }
    return 1;
}

int CLinAlg::Refine(const TMtx<double>& a, double* x, const double* b) {
    if (!decomposed_ || b == nullptr || x == nullptr)
        return 0;
    const int n = n_;
    if (a.Kind() != TMtx<double>::Full || a.Rows() < n || a.Cols() < n)
        return 0;
    for (int i = 0; i < n; ++i)
        if (a(i, i) == 0.0)
            return 0;
    const double scale = MaxOf(refineTolerance, MaxOf(VecNorm(b, n), VecNorm(a.Store(), a.StoredElements())));
    if (!workVec_.Resize(n, zero_))
        return 0;
    double* d = workVec_.Data();
    for (int sweep = 0; sweep < kRefineSweeps; ++sweep) {
        for (int i = 0; i < n; ++i) {
            // x changes at once, so later rows of the sweep already use it. For 2x = 4 from x = 0,
            // d is -2 and x becomes 2; the next sweep finds d = 0 and ends.
            d[i] = (VecDot(a.GetRow(i), x, n) - b[i]) / a(i, i);
            x[i] -= d[i];
        }
        if (VecNorm(d, n) / scale < refineTolerance)
            return 1;
    }
    return 0;
}

CGauss::CGauss(const char* name) : CLinAlg(kGaussId, name != nullptr ? name : "Gauss elimination") {}

// For rows (1, 2) and (4, 3) the larger 4 becomes the pivot: pivots_[0] is 2, the stored
// multiplier -0.25 and the last pivot 2 - 0.75 = 1.25, so condition_ is 4 / 1.25 = 3.2.
int CGauss::Decompose(TMtx<double>* matrix, int n, int m) {
    if (!BeginDecompose(matrix, n, m))
        return 0;
    TMtx<double>& a = *matrix;
    if (!pivots_.Resize(n + 1, 0))
        return 0;
    if (n == 1) {
        pivots_[0] = 1;
        condition_ = 1.0;
        decomposed_ = a(0, 0) != 0.0 ? 1 : 0;
        if (!decomposed_)
            failureIndex_ = pivots_[0];
        return decomposed_;
    }
    // The singularity test scales the diagonal product by the largest element before elimination.
    const double largest = VecMaxAbs(a.Store(), a.StoredElements());
    int sign = 1;
    for (int k = 0; k < n - 1; ++k) {
        int l = k;
        double best = std::fabs(a(k, k));
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(a(i, k)) > best) {
                best = std::fabs(a(i, k));
                l = i;
            }
        pivots_[k] = l + 1;
        if (l != k) {
            sign = -sign;
            std::swap(a(k, k), a(l, k));
        }
        const double pivot = a(k, k);
        // The rest of the column is zero too, so there is nothing to eliminate; the zero left on
        // the diagonal fails the test below.
        if (pivot == 0.0)
            continue;
        for (int i = k + 1; i < n; ++i)
            a(i, k) = -a(i, k) / pivot;
        for (int j = k + 1; j < n; ++j) {
            const double t = a(l, j);
            if (l != k)
                std::swap(a(k, j), a(l, j));
            if (t != 0.0)
                for (int i = k + 1; i < n; ++i)
                    a(i, j) += a(i, k) * t;
        }
    }
    pivots_[n] = sign;

    const double s = largest > 0.0 ? 1.0 / largest : DBL_MAX;
    double p = 1.0;
    double smallest = DBL_MAX, biggest = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = std::fabs(a(i, i));
        smallest = MinOf(smallest, d);
        biggest = MaxOf(biggest, d);
        // Dividing each pivot by the largest element makes the test independent of the matrix's
        // scale: pivots 4 and 1.25 with largest 4 give 1, then 0.3125.
        p = s * p * d;
        if (p < tolerance) {
            failureIndex_ = pivots_[i];
            break;
        }
    }
    condition_ = smallest == 0.0 ? DBL_MAX : biggest / smallest;
    decomposed_ = p < tolerance ? 0 : 1;
    return decomposed_;
}

int CGauss::Solve(double* b, double* x) {
    if (!decomposed_ || b == nullptr)
        return 0;
    const int n = n_;
    const TMtx<double>& a = *matrix_;
    double* v = b;
    if (x != nullptr) {
        std::memcpy(x, b, sizeof(double) * n);
        v = x;
    }
    for (int k = 0; k < n - 1; ++k) {
        // Decompose did not exchange the earlier multipliers, so each exchange is made just before
        // its own column is used. The multipliers are stored negated, hence the addition.
        const int l = pivots_[k] - 1;
        if (l != k && l >= 0)
            std::swap(v[k], v[l]);
        for (int i = k + 1; i < n; ++i)
            v[i] += a(i, k) * v[k];
    }
    for (int k = n - 1; k >= 1; --k) {
        v[k] /= a(k, k);
        const double t = -v[k];
        for (int i = 0; i < k; ++i)
            v[i] += a(i, k) * t;
    }
    v[0] /= a(0, 0);
    return 1;
}

CCholesky::CCholesky(const char* name) : CLinAlg(kCholeskyId, name != nullptr ? name : "Cholesky decomposition") {}

// Only the upper triangle of the input is read, so the matrix is taken as symmetric. Its diagonal
// stays as given, and the roots go to diagonal_: rows (4, 2) and (2, 5) give L(1, 0) = 1 and the
// diagonal 2, 2.
int CCholesky::Decompose(TMtx<double>* matrix, int n, int m) {
    if (!BeginDecompose(matrix, n, m))
        return 0;
    TMtx<double>& a = *matrix;
    if (!diagonal_.Resize(n, zero_))
        return 0;
    double smallest = DBL_MAX, largest = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) {
            double s = a(i, j);
            for (int k = i - 1; k >= 0; --k)
                s -= a(j, k) * a(i, k);
            if (j == i) {
                // Not positive definite: the matrix is left partly overwritten and decomposed_
                // stays 0.
                if (s <= 0.0) {
                    failureIndex_ = i;
                    return 0;
                }
                smallest = MinOf(smallest, s);
                largest = MaxOf(largest, s);
                diagonal_[i] = std::sqrt(s);
            } else {
                a(i, j) = s / diagonal_[i];
            }
            a(j, i) = a(i, j);
        }
    }
    condition_ = largest / smallest;
    decomposed_ = 1;
    return 1;
}

int CCholesky::Solve(double* b, double* x) {
    if (!decomposed_ || b == nullptr)
        return 0;
    const int n = n_;
    const TMtx<double>& a = *matrix_;
    if (!workVec_.Resize(n))
        return 0;
    double* y = workVec_.Data();
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k)
            s -= a(i, k) * y[k];
        y[i] = s / diagonal_[i];
    }
    // The second pass solves with L transposed, so it reads column i below the diagonal. b is not
    // written before the final copy.
    for (int i = n - 1; i >= 0; --i) {
        double s = y[i];
        for (int k = i + 1; k < n; ++k)
            s -= a(k, i) * y[k];
        y[i] = s / diagonal_[i];
    }
    std::memcpy(x != nullptr ? x : b, y, sizeof(double) * n);
    return 1;
}
