// The fit models of the sensor calibration and of their checks (parameters indexed from 0, pk the
// value of parameter k):
//   C_NLsqEllipse2D   8 parameters: p0, p1 scales, p3, p4 offsets, p6, p7 skew angles (p2, p5 unused);
//                     u = -p0 (x0 - p3), w = p1 (x1 - p4), y = (u + s7 w)^2 + (w + s6 u)^2 with
//                     sk = sin pk when the skew flag is set, else 0.
//   C_NLsqEllipseUF3D 8 parameters (7 with equal horizontal scales): p0, p1, p2 scales, p3..p5
//                     offsets, p6 inclination.
//   C_NlsqPolinom     degree + 1 coefficients: y = sum pk x0^k.
//   C_NlsqExp         y = p0 + p1 exp(-p2 x0);  C_NlsqExpIncr: y = p0 + p1 (1 - exp(-p2 x0)).
// Each ellipse sample is one point of value 1 with the model's standard deviation.
#pragma once

#include "app/devices/numerics/nlsq.h"

class C_NLsqEllipse2D : public C_NLsq {
public:
    // The raw axis readings of one sample; only the used axes become coordinates, in axis order.
    int AddSample(const int raw[3]);
    int Evaluate(TVec<double>& values, TVec<SNlsqPar>& params, const TVec<double>& x) override;
    int GenerateTestData(int n, double noise) override;

    double sampleSd = 0.05;
    int axisUsed[3] = {1, 1, 0};
    int skew = 0;
};

class C_NLsqEllipseUF3D : public C_NLsq {
public:
    explicit C_NLsqEllipseUF3D(int equalHorizontalScales = 0) : equalScales(equalHorizontalScales) {}
    int AddSample(const int raw[3]);
    int EvaluateScalar(double& y, TVec<SNlsqPar>& params, const double* x) override;
    int GenerateTestData(int n, double noise) override;

    double sampleSd = 0.05;
    int equalScales = 0;
    int inclination = 0;
};

class C_NlsqPolinom : public C_NLsq {
public:
    explicit C_NlsqPolinom(int polynomialDegree = 0) : degree(polynomialDegree) {}
    int EvaluateScalar(double& y, TVec<SNlsqPar>& params, const double* x) override;
    int GenerateTestData(int n, double noise) override;

    int degree = 0;
};

class C_NlsqExp : public C_NLsq {
public:
    int EvaluateScalar(double& y, TVec<SNlsqPar>& params, const double* x) override;
    int GenerateTestData(int n, double noise) override;
};

class C_NlsqExpIncr : public C_NlsqExp {
public:
    int EvaluateScalar(double& y, TVec<SNlsqPar>& params, const double* x) override;
};
