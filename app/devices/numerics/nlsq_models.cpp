/*
 * Computes the ellipse, polynomial and exponential model functions and generates noisy test data
 * for them. A generator calls Init first, which sets up the current point, then appends its points
 * and last gives the parameters start values for a fit. The polynomial and exponential generators
 * get their points from the model's own EvaluateScalar, the ellipse ones from the parametric form
 * of the curve. A model function given too few parameters returns 0 and leaves its output alone.
 */
#include "app/devices/numerics/nlsq_models.h"

#include "app/devices/numerics/random_deviates.h"

#include <cmath>

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kTwoPi = 6.283185307179586;

// The noise added to a value v: a Gaussian deviate times max(noise, v * noise).
double NoiseLevel(double v, double noise) {
    // The level grows with v only above 1: with noise 0.05, v = 1000 gives 50, while v = 0.5 and v
    // = -1000 both give 0.05.
    return MaxOf(noise, v * noise);
}

// The generators' shared set-up of the two ellipse models: samples of a known ellipse, then start
// values that exercise the fit. The parameter list is as long as the model evaluates it; the ones
// the generator does not set are fixed at 0.
template <class Model> int GenerateEllipse(Model& model, int nparams, int n, double noise, int flag, double sign) {
    if (n < 1 || !model.Init(1, nparams, 3))
        return 0;
    model.sampleSd = noise;
    const double p[5] = {1000.0, 1200.0, 50.0, -40.0, flag ? 0.01 : 0.0};
    // Seed 0 refills the shared shuffle table at the first uniform draw, so repeated runs give the
    // same noise unless an earlier caller left a saved Gaussian deviate behind.
    int32_t seed = 0;
    for (int k = 0; k < n; ++k) {
        const double t = kTwoPi * k / n;
        double a0 = p[0] * std::cos(t) + sign * p[2];
        double a1 = p[1] * std::sin(t) + sign * (p[4] * p[0] + p[3]);
        a0 += GaussianDeviate(seed) * NoiseLevel(a0, noise);
        a1 += GaussianDeviate(seed) * NoiseLevel(a1, noise);
        const int raw[3] = {static_cast<int>(a0), static_cast<int>(a1), 0};
        if (!model.AddSample(raw))
            return 0;
    }
    for (int i = 0; i < nparams; ++i) {
        SNlsqPar& par = model.Parameter(i);
        if (i < 5) {
            // The first two start values are reciprocals: 1000 becomes 0.001 with step size
            // 0.00001. The absolute value keeps the step size for -40 positive (0.4), and kEpsilon
            // does so for a start value of 0.
            par.value = i == 0 ? 1.0 / p[0] : i == 1 ? 1.0 / p[1] : p[i];
            par.stepSize = MaxOf(std::fabs(par.value) * 0.01, kEpsilon);
        } else {
            par.value = 0.0;
            par.stepSize = 0.0;
        }
    }
    if (!flag)
        model.Parameter(4).stepSize = -model.Parameter(4).stepSize;
    return 1;
}

} // namespace

int C_NLsqEllipse2D::AddSample(const int raw[3]) {
    int k = 0;
    // k advances only on a used axis, so no gaps arise: axisUsed {1, 0, 1} turns raw {10, 20, 30}
    // into x = {10, 30}. Coordinates left over are set to 0, because current_ is reused from
    // sample to sample.
    for (int axis = 0; axis < 3 && k < current_.x.Count(); ++axis)
        if (axisUsed[axis])
            current_.x[k++] = static_cast<double>(raw[axis]);
    for (; k < current_.x.Count(); ++k)
        current_.x[k] = 0.0;
    if (current_.y.Count() < 1)
        return 0;
    current_.y[0].value = 1.0;
    current_.y[0].sd = sampleSd;
    if (!AppendCurrent())
        return 0;
    return points_.Count();
}

int C_NLsqEllipse2D::Evaluate(TVec<double>& values, TVec<SNlsqPar>& params, const TVec<double>& x) {
    if (values.Count() < 1 || params.Count() < 8 || x.Count() < 2)
        return 0;
    // With p0 = 0.001, p3 = -50 and x0 = 950, u is -1, and with w = 0 the result is 1, the value
    // stored for each sample. The sign of u matters only when skew mixes u and w.
    const double u = -params[0].value * (x[0] - params[3].value);
    const double w = params[1].value * (x[1] - params[4].value);
    const double s6 = skew ? std::sin(params[6].value) : 0.0;
    const double s7 = skew ? std::sin(params[7].value) : 0.0;
    const double a = u + s7 * w;
    const double b = w + s6 * u;
    values[0] = a * a + b * b;
    return 1;
}

int C_NLsqEllipse2D::GenerateTestData(int n, double noise) {
    return GenerateEllipse(*this, 8, n, noise, skew, -1.0);
}

int C_NLsqEllipseUF3D::AddSample(const int raw[3]) {
    for (int k = 0; k < current_.x.Count(); ++k)
        current_.x[k] = k < 3 ? static_cast<double>(raw[k]) : 0.0;
    if (current_.y.Count() < 1)
        return 0;
    current_.y[0].value = 1.0;
    current_.y[0].sd = sampleSd;
    return AppendCurrent();
}

int C_NLsqEllipseUF3D::EvaluateScalar(double& y, TVec<SNlsqPar>& p, const double* x) {
    if (p.Count() < (equalScales ? 7 : 8))
        return 0;
    const double dx = x[0] - p[3].value, dy = x[1] - p[4].value, dz = x[2] - p[5].value;
    const double r = std::sqrt(dx * dx + dy * dy);
    double c = 1.0, s = 0.0;
    if (inclination) {
        c = std::cos(p[6].value);
        s = std::sqrt(1.0 - c * c);
    }
    // Since c * c + s * s = 1, this equals (dz - r * s) / c, and just dz without inclination. s is
    // a root and never negative, so p6 and -p6 give the same value; c must not be 0.
    const double v = c * dz - (r - s * dz) * s / c;
    const double p2 = p[2].value * p[2].value;
    if (equalScales)
        y = p2 * v * v + p[0].value * p[0].value * (dx * dx + dy * dy);
    else
        y = p2 * v * v + p[1].value * p[1].value * dy * dy + p[0].value * p[0].value * dx * dx;
    return 1;
}

int C_NLsqEllipseUF3D::GenerateTestData(int n, double noise) {
    return GenerateEllipse(*this, equalScales ? 7 : 8, n, noise, inclination, 1.0);
}

int C_NlsqPolinom::EvaluateScalar(double& y, TVec<SNlsqPar>& p, const double* x) {
    if (p.Count() < degree + 1)
        return 0;
    double sum = 0.0, power = 1.0;
    for (int k = 0; k <= degree; ++k) {
        sum += p[k].value * power;
        power *= x[0];
    }
    y = sum;
    return 1;
}

int C_NlsqPolinom::GenerateTestData(int n, double noise) {
    if (n < 1 || degree < 0 || !Init(1, degree + 1, 1))
        return 0;
    // params_ holds the true coefficients 1, 2, 3 and so on while the points are made, because
    // EvaluateScalar is called with it below.
    for (int k = 0; k <= degree; ++k) {
        params_[k].value = k + 1;
        params_[k].stepSize = MaxOf(noise, params_[k].value * noise);
    }
    int32_t seed = 0;
    for (int k = 0; k < n; ++k) {
        const double x = 0.5 * k;
        double y = 0.0;
        EvaluateScalar(y, params_, &x);
        const double sd = NoiseLevel(y, noise);
        y += GaussianDeviate(seed) * sd;
        if (!AddPoint(&y, &sd, &x))
            return 0;
    }
    // The true coefficients are overwritten so that a fit has to find them again from 0. With
    // noise 0 the step size is 0 too, which fixes them all.
    for (int k = 0; k <= degree; ++k)
        SetParameter(k, 0.0, MaxOf(noise, 0.0), -100.0, 100.0);
    return 1;
}

int C_NlsqExp::EvaluateScalar(double& y, TVec<SNlsqPar>& p, const double* x) {
    if (p.Count() < 3)
        return 0;
    y = p[0].value + p[1].value * std::exp(-p[2].value * x[0]);
    return 1;
}

int C_NlsqExp::GenerateTestData(int n, double noise) {
    if (n < 1 || !Init(1, 3, 1))
        return 0;
    SetParameter(0, 0.0, 0.1, 0.0, 0.0);
    SetParameter(1, 1.0, 0.1, 0.0, 0.0);
    SetParameter(2, 2.0, 0.1, 0.0, 0.0);
    int32_t seed = 0;
    for (int k = 0; k < n; ++k) {
        // p2 is 2 here, so x covers 0 up to but not including 4: n = 8 gives a spacing of 0.5.
        const double x = k * 2.0 * params_[2].value / n;
        double y = 0.0;
        // This virtual call lets C_NlsqExpIncr inherit the generator and still get points of its
        // own rising curve.
        EvaluateScalar(y, params_, &x);
        const double sd = NoiseLevel(y, noise);
        y += GaussianDeviate(seed) * sd;
        if (!AddPoint(&y, &sd, &x))
            return 0;
    }
    for (int k = 0; k < 3; ++k)
        SetParameter(k, 0.0, 0.1, -100.0, 100.0);
    return 1;
}

int C_NlsqExpIncr::EvaluateScalar(double& y, TVec<SNlsqPar>& p, const double* x) {
    if (p.Count() < 3)
        return 0;
    y = p[0].value + p[1].value * (1.0 - std::exp(-p[2].value * x[0]));
    return 1;
}
