// C_NLsq: non-linear least squares by a damped Gauss-Newton iteration. The damping is a step-length
// factor lambda (no diagonal term is added to the normal matrix); every parameter has box bounds;
// parameters that make the normal matrix singular are fixed one at a time ("Singular"); derivatives
// are forward differences. Models derive from it and provide the vector model function Evaluate or,
// for one-component models, the scalar EvaluateScalar, which the base Evaluate forwards to.
//
// Fit results: 0 converged or iteration limit reached, 5 a model value <= 0 in likelihood mode,
// 6 no free parameter, 7 fewer data values than free parameters, 13 more halvings in one iteration
// than allowed. The parameters keep their last values whatever the result.
#pragma once

#include "app/devices/numerics/tmtx.h"
#include "app/devices/numerics/tvec.h"

#include <cstdio>

// One fit parameter. A step size > 0 makes it free; <= 0 fixes it.
struct SNlsqPar {
    enum Status { Singular = 8, Free = 9, FixedByUser = 10, AtUpperBound = 11, AtLowerBound = 12 };

    SNlsqPar() = default;
    SNlsqPar(const SNlsqPar& other) { *this = other; }
    virtual ~SNlsqPar() = default;
    virtual SNlsqPar& operator=(const SNlsqPar& other);

    TVec<double> derivatives; // d model / d parameter per model component, at the current point
    double stepSize = 0.0;
    double value = 0.0;
    double upper = 0.0;
    double lower = 0.0;
    double previous = 0.0;    // the value before the last applied step
    double correlation = 0.0; // normal-matrix diagonal during an iteration, then Cii * Aii
    int status = 0;
    int boundCounter = 0;
    double error = 0.0; // sqrt |Cii|
    double step = 0.0;
    double initialStepSize = 0.0;
};

// One model component of a data point; an entry whose standard deviation is <= 0 takes no part.
struct SNlsqY {
    double value = 0.0;
    double sd = 0.0;
    double unused = 0.0;
};

// One data point: its independent coordinates and one entry per model component.
struct SNlsqExDa {
    SNlsqExDa() = default;
    SNlsqExDa(const SNlsqExDa& other) { *this = other; }
    virtual ~SNlsqExDa() = default;
    virtual SNlsqExDa& operator=(const SNlsqExDa& other);

    TVec<double> x;
    TVec<SNlsqY> y;
};

class C_NLsq {
public:
    enum Result { Converged = 0, NonPositiveModel = 5, NoFreeParameter = 6, TooFewData = 7, TooManyHalvings = 13 };
    enum Solver { CholeskySolver = 1, GaussSolver = 2 };

    C_NLsq();
    virtual ~C_NLsq();
    C_NLsq(const C_NLsq&) = delete;
    C_NLsq& operator=(const C_NLsq&) = delete;

    virtual void Reserved() {}
    // Appends a data point: ny values with their standard deviations, nx coordinates. 1/0.
    virtual int AddPoint(const double* y, const double* sd, const double* x);
    // The model at x into values, then the forward-difference derivatives of each free parameter.
    virtual int EvaluateWithDerivatives(TVec<double>& values, TVec<SNlsqPar>& params, const TVec<double>& x);
    virtual void CloseReport();
    // Per data point: fitted value, its standard deviation, the contribution to S and the coordinates.
    virtual void WriteErrorAnalysis();
    // The model at x into values (ny components). The base forwards a one-component model to
    // EvaluateScalar and fails otherwise.
    virtual int Evaluate(TVec<double>& values, TVec<SNlsqPar>& params, const TVec<double>& x);
    // Empties the data and sets up ny components, nparams new parameters and nx coordinates.
    virtual int Init(int ny, int nparams, int nx);
    virtual void ReportIteration(int iteration, double s, double gt, double largestRelativeStep, double lambda);
    // Closes an open report and opens `path` ("wb"); null when it cannot be created (reports then go
    // to standard output).
    virtual FILE* OpenReport(const char* path);
    // Fills the data with n generated points of the given noise level and sets start values.
    virtual int GenerateTestData(int n, double noise);
    // The scalar model at x (one-component models).
    virtual int EvaluateScalar(double& y, TVec<SNlsqPar>& params, const double* x);

    // Fits the free parameters: solver 2 Gauss elimination, any other Cholesky; mode 0 weighted least
    // squares, other likelihood.
    int Fit(int maxIterations, int solver, int mode);

    int ParameterCount() const { return params_.Count(); }
    SNlsqPar& Parameter(int i) { return params_[i]; }
    const SNlsqPar& Parameter(int i) const { return params_[i]; }
    // Sets value, step size and bounds of parameter i.
    void SetParameter(int i, double value, double stepSize, double lower, double upper);
    int PointCount() const { return points_.Count(); }
    const SNlsqExDa& Point(int i) const { return points_[i]; }
    const TMtx<double>& Covariance() const { return covariance_; }
    int Components() const { return current_.y.Count(); }
    FILE* ReportFile() const { return report_; }

    int reportInterval = 1;
    int mode = 0;
    int boundReleaseCount = 10;
    int maxHalvings = 3;

protected:
    // Appends the current point (its entries and coordinates already set).
    int AppendCurrent();
    // Builds gradient and normal matrix over the free parameters; returns S (-1 when a model value
    // is <= 0 in likelihood mode).
    double BuildNormalEquations(TMtx<double>& a);
    void Print(const char* format, ...);

    TVec<SNlsqExDa> points_;
    SNlsqExDa current_;
    TVec<double> values_;
    TVec<double> gradient_;
    FILE* report_ = nullptr;
    TVec<SNlsqPar> params_;
    TMtx<double> covariance_;
    TVec<double> scratch_; // model values of the derivative step
    TVec<int> freeIndex_;  // parameter index of each free parameter
};
