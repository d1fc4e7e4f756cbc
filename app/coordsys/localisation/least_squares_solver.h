// Weighted least squares for the local-grid fits: A x = l with the cofactor matrix Q of the
// observations (weights W = Q^-1). A square system is solved by inversion; an overdetermined one
// through the normal equations AT W A x = AT W l, factorised as L D LT and solved by forward and
// back substitution. One solver serves one fit; every matrix it keeps is a fixed-size member.
#pragma once

#include "app/coordsys/localisation/fixed_matrix.h"

class LeastSquaresSolver {
public:
    LeastSquaresSolver() = default;

    // design A (m x n), observed l (a vector of m elements), cofactor Q (m x m, symmetric or
    // diagonal). True when a solution was found. A is refused unless 1 <= n <= m; l and Q must
    // match it. A square system ignores Q's values.
    bool Solve(const FixedMatrix& design, const FixedMatrix& observed, const FixedMatrix& cofactor);

    // The n x 1 unknowns of the last call; the empty matrix after a refusal or a failure, so that
    // reading unknown k with Get(k) gives 0.0.
    const FixedMatrix& Solution() const { return m_unknowns != 0 ? m_solution : EmptyMatrix; }

private:
    bool SolveNormalEquations(int n);

    int m_unknowns = 0;
    FixedMatrix m_design;
    FixedMatrix m_observed;
    FixedMatrix m_cofactor;
    FixedMatrix m_solution;
    FixedMatrix m_inverseDesign;
    FixedMatrix m_weight;
    FixedMatrix m_weightedTranspose;
    FixedMatrix m_factorL;
    FixedMatrix m_factorD;
};
