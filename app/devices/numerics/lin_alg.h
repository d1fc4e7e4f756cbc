// Linear solvers of the sensor numerics: CGauss (LU with partial pivoting, multipliers stored
// negated, row exchanges applied to later columns only) and CCholesky (L in the lower triangle,
// mirrored into the upper, its diagonal in a vector). Both factorise a full (kind 3) TMtx<double> in
// place; the caller owns the matrix and keeps a copy when it needs it afterwards. All operations
// return 1 for success and 0 for failure; after a failed decomposition Solve, Invert and Refine fail
// until the next successful one, and FailureIndex() names the row that failed (Cholesky: the row
// index; Gauss: the 1-based pivot entry of the row, 0 for the last row, as the pivot vector holds it).
#pragma once

#include "app/devices/numerics/tmtx.h"
#include "app/devices/numerics/tvec.h"

class CLinAlg {
public:
    static constexpr int kCholeskyId = 8;
    static constexpr int kGaussId = 9;
    static constexpr int kRefineSweeps = 30;

    CLinAlg(int methodId, const char* name);
    virtual ~CLinAlg();
    CLinAlg(const CLinAlg&) = delete;
    CLinAlg& operator=(const CLinAlg&) = delete;

    // Solves A x = b with the decomposition; x null: the solution overwrites b (n doubles).
    virtual int Solve(double* b, double* x) = 0;
    // Largest over smallest pivot of the last decomposition; -1 before the first.
    virtual double GetCondition();
    // Factorises `matrix` in place; n and m below 1 mean its cols and rows. Needs n = m >= 1 within
    // the matrix's size and a full matrix.
    virtual int Decompose(TMtx<double>* matrix, int n = 0, int m = 0) = 0;
    // The inverse of the decomposed matrix into `out` (n x n; kind kept when 1, 2 or 3, else 3).
    virtual int Invert(TMtx<double>& out);
    // Improves x for A x = b by Gauss-Seidel sweeps, at most 30.
    virtual int Refine(const TMtx<double>& a, double* x, const double* b);

    int FailureIndex() const { return failureIndex_; }
    int IsDecomposed() const { return decomposed_; }
    int MethodId() const { return methodId_; }
    const char* Name() const { return name_; }
    int Size() const { return n_; }
    double tolerance = 1e-15;
    double refineTolerance = 1e-15;

protected:
    // Checks the request and sets n_; leaves the flags for the decomposition to set.
    int BeginDecompose(TMtx<double>* matrix, int& n, int& m);

    int methodId_;
    char name_[68] = {};
    int failureIndex_ = -1;
    int decomposed_ = 0;
    double condition_ = -1.0;
    double zero_ = 0.0;
    TMtx<double>* matrix_ = nullptr;
    TMtx<double> work_;
    TVec<double> workVec_;
    int n_ = 0;
};

class CGauss : public CLinAlg {
public:
    explicit CGauss(const char* name = nullptr);
    int Solve(double* b, double* x) override;
    int Decompose(TMtx<double>* matrix, int n = 0, int m = 0) override;
    // Entries 0..n-2: 1-based pivot rows; entry n-1: 0; entry n: the permutation sign.
    const TVec<int>& Pivots() const { return pivots_; }

private:
    TVec<int> pivots_;
};

class CCholesky : public CLinAlg {
public:
    explicit CCholesky(const char* name = nullptr);
    int Solve(double* b, double* x) override;
    int Decompose(TMtx<double>* matrix, int n = 0, int m = 0) override;
    // The diagonal of L, one per row.
    const TVec<double>& Diagonal() const { return diagonal_; }

private:
    TVec<double> diagonal_;
};
