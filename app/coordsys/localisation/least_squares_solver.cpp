/*
 * Checks the shapes, then takes one of two routes: equal numbers of observations and unknowns go
 * through the inverse, more observations through SolveNormalEquations. Both leave their answer in
 * m_solution, whose emptiness carries a failure to the return value. The working matrices are
 * members overwritten by later calls.
 */
#include "app/coordsys/localisation/least_squares_solver.h"

bool LeastSquaresSolver::Solve(const FixedMatrix& design, const FixedMatrix& observed, const FixedMatrix& cofactor) {
    m_design.Assign(design);
    m_observed.Assign(observed);
    m_cofactor.Assign(cofactor);
    const int n = design.GetColumns(), m = design.GetRows();
    m_unknowns = n;

    const MatrixKind cofactorKind = cofactor.EffectiveKind();
    const bool accepted = n != 0 && m >= n && observed.IsVector() && observed.GetElementCount() == m &&
                          (cofactorKind == MatrixKind::Symmetric || cofactorKind == MatrixKind::Diagonal) &&
                          cofactor.GetRows() == m && cofactor.GetColumns() == m;
    if (!accepted) {
        // m_solution may still hold an earlier fit here; zero makes Solution() hand out
        // EmptyMatrix instead.
        m_unknowns = 0;
        return false;
    }
    if (m == n) {
        m_inverseDesign = m_design.Inverse();
        m_solution = m_inverseDesign.Multiply(m_observed);
    } else if (!SolveNormalEquations(n)) {
        m_solution.Clear();
    }
    return m_solution.GetElementCount() >= 1;
}

bool LeastSquaresSolver::SolveNormalEquations(int n) {
    m_weight = m_cofactor.Inverse();
    const FixedMatrix normal = m_design.TransposeWeightedProduct(m_weight, &m_weightedTranspose);
    if (!normal.FactorLDL(m_factorL, m_factorD))
        return false;
    FixedMatrix rhs = m_weightedTranspose.Multiply(m_observed), work;
    work.Init(n, 1, 0.0, MatrixKind::General);
    // L z = b with z = D y, so y = LT x.
    for (int k = 0; k < n; ++k) {
        const double dk = m_factorD.Get(k, k);
        work.At(k) = rhs.Get(k) / dk;
        for (int i = k + 1; i < n; ++i)
            rhs.At(i) -= (m_factorL.Get(i, k) * work.Get(k)) * dk;
    }
    m_solution.ResizeVector(n);
    // Runs backwards since x(k) is final only after the later unknowns are subtracted: for n = 2,
    // x(1) = y(1), then x(0) = y(0) - L(1,0) x(1).
    for (int k = n - 1; k >= 0; --k) {
        m_solution.At(k) = work.Get(k);
        for (int i = 0; i < k; ++i)
            work.At(i) -= m_factorL.Get(k, i) * m_solution.Get(k);
    }
    return true;
}
