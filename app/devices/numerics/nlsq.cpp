/*
 * Fits the parameters of a model to measured points, in mode 0 by weighted least squares. Init
 * sizes everything and comes first; AddPoint and SetParameter then supply the data and starting
 * values, and Fit iterates. Each pass has BuildNormalEquations evaluate the model and its
 * derivatives at the points, solves for a step with a CLinAlg, shortens it where needed and
 * applies it. The methods share freeIndex_, which maps rows of the equations to parameters, and
 * the working vectors gradient_ and values_. WriteErrorAnalysis uses the covariance_ left by Fit,
 * so it belongs after it.
 */
#include "app/devices/numerics/nlsq.h"

#include "app/devices/numerics/lin_alg.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <memory>

namespace {
constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52
}

SNlsqPar& SNlsqPar::operator=(const SNlsqPar& other) {
    if (this == &other)
        return *this;
    derivatives.Assign(other.derivatives);
    stepSize = other.stepSize;
    value = other.value;
    upper = other.upper;
    lower = other.lower;
    previous = other.previous;
    correlation = other.correlation;
    status = other.status;
    boundCounter = other.boundCounter;
    error = other.error;
    step = other.step;
    initialStepSize = other.initialStepSize;
    return *this;
}

SNlsqExDa& SNlsqExDa::operator=(const SNlsqExDa& other) {
    if (this != &other) {
        x.Assign(other.x);
        y.Assign(other.y);
    }
    return *this;
}

C_NLsq::C_NLsq() : points_(4096), params_(8 * static_cast<int>(sizeof(SNlsqPar))) {}

C_NLsq::~C_NLsq() {
    CloseReport();
}

// Drops all earlier points and resets every parameter, so AddPoint and SetParameter calls belong
// after it.
int C_NLsq::Init(int ny, int nparams, int nx) {
    if (ny < 0 || nparams < 0 || nx < 0)
        return 0;
    points_.Resize(0);
    if (!current_.x.Resize(nx, 0.0) || !current_.y.Resize(ny, SNlsqY{}) || !values_.Resize(ny, 0.0))
        return 0;
    params_.Resize(0);
    for (int i = 0; i < nparams; ++i) {
        SNlsqPar* p = params_.Append(1);
        if (p == nullptr)
            return 0;
        *p = SNlsqPar{};
        p->derivatives.Resize(ny, 0.0);
    }
    return 1;
}

int C_NLsq::AppendCurrent() {
    return points_.Push(current_) != nullptr ? 1 : 0;
}

// y and sd must hold one number per component and x one per coordinate, as sized by Init. A point
// with an sd of 0 or less is stored but adds nothing to a mode 0 fit.
int C_NLsq::AddPoint(const double* y, const double* sd, const double* x) {
    for (int k = 0; k < current_.y.Count(); ++k) {
        current_.y[k].value = y[k];
        current_.y[k].sd = sd[k];
    }
    for (int k = 0; k < current_.x.Count(); ++k)
        current_.x[k] = x[k];
    return AppendCurrent();
}

// i must be a valid parameter index. stepSize has two uses: Fit varies the parameter only when it
// is above 0, and the derivative step is taken from it.
void C_NLsq::SetParameter(int i, double value, double stepSize, double lower, double upper) {
    SNlsqPar& p = params_[i];
    p.value = value;
    p.stepSize = stepSize;
    p.lower = lower;
    p.upper = upper;
}

int C_NLsq::Evaluate(TVec<double>& values, TVec<SNlsqPar>& params, const TVec<double>& x) {
    if (values.Count() != 1)
        return 0;
    return EvaluateScalar(values[0], params, x.Data());
}

int C_NLsq::EvaluateScalar(double&, TVec<SNlsqPar>&, const double*) {
    return 0;
}

int C_NLsq::GenerateTestData(int, double) {
    return 0;
}

int C_NLsq::EvaluateWithDerivatives(TVec<double>& values, TVec<SNlsqPar>& params, const TVec<double>& x) {
    if (!Evaluate(values, params, x))
        return 0;
    if (!scratch_.Resize(values.Count(), 0.0))
        return 0;
    for (int k = 0; k < params.Count(); ++k) {
        SNlsqPar& p = params[k];
        if (p.status != SNlsqPar::Free)
            continue;
        // A tenth of the step size or a thousandth of the value, whichever is smaller: stepSize
        // 0.5 and value 20 give min(0.05, 0.02) = 0.02. At value 0 only kEpsilon remains, which
        // keeps the division below possible.
        const double h = MaxOf(MinOf(std::fabs(0.1 * p.stepSize), std::fabs(0.001 * p.value)), kEpsilon);
        const double kept = p.value;
        p.value += h;
        const int ok = Evaluate(scratch_, params, x);
        // Restored before the result is checked, so a failed evaluation leaves the parameter as it
        // was.
        p.value = kept;
        if (!ok)
            return 0;
        if (p.derivatives.Count() < values.Count() && !p.derivatives.Resize(values.Count(), 0.0))
            return 0;
        for (int c = 0; c < values.Count(); ++c)
            p.derivatives[c] = (scratch_[c] - values[c]) / h;
    }
    return 1;
}

// freeIndex_ must be up to date, as it sets the size and the meaning of the rows. In mode 0 the
// result is half the weighted sum of squares, which makes gradient_ its derivative. In other modes
// -1 flags a model value of 0 or below, so Fit checks the mode along with the result.
double C_NLsq::BuildNormalEquations(TMtx<double>& a) {
    const int nf = freeIndex_.Count();
    gradient_.Resize(nf, 0.0);
    a.Resize(nf, nf, TMtx<double>::Full, 0);
    a.Fill(0.0);
    double s = 0.0;
    for (int p = 0; p < points_.Count(); ++p) {
        SNlsqExDa& point = points_[p];
        if (!EvaluateWithDerivatives(values_, params_, point.x))
            continue;
        for (int c = 0; c < values_.Count() && c < point.y.Count(); ++c) {
            const double f = values_[c];
            double wa = 0.0, wb = 0.0;
            if (mode == 0) {
                const double sd = point.y[c].sd;
                if (!(sd > 0.0))
                    continue;
                const double r = f - point.y[c].value;
                const double w = 1.0 / (sd * sd);
                // A model value of 5 against a measured 3 with sd 2 has w = 0.25 and r = 2: it
                // adds 1 to s, so 0.5 to the result, and 0.5 times each derivative to the
                // gradient.
                s += w * r * r;
                wa = w * r;
                wb = w;
            } else {
                if (f <= 0.0)
                    return -1.0;
                s -= std::log(f);
                wa = wb = 1.0;
            }
            for (int i = 0; i < nf; ++i) {
                const double di = params_[freeIndex_[i]].derivatives[c];
                gradient_[i] += di * wa;
                double* row = a.GetRow(i);
                for (int j = 0; j <= i; ++j)
                    row[j] += di * params_[freeIndex_[j]].derivatives[c] * wb;
            }
        }
    }
    for (int i = 0; i < nf; ++i)
        for (int j = 0; j < i; ++j)
            a(j, i) = a(i, j);
    // Saved here because Decompose overwrites the matrix; Fit later multiplies it by the
    // covariance diagonal.
    for (int i = 0; i < nf; ++i)
        params_[freeIndex_[i]].correlation = a(i, i);
    return s / 2.0;
}

// Gauss-Newton iteration with a step factor lambda; a negative result means keep going. Each pass
// first judges the step taken by the pass before, then works out the next one. Converged is also
// returned when maxIterations is reached or is below 1, so by itself it does not show that S has
// settled.
int C_NLsq::Fit(int maxIterations, int solver, int fitMode) {
    mode = fitMode;
    // Has to run again after a status change. With the second of three parameters fixed the list
    // is 0, 2, so row 1 of the equations belongs to parameter 2.
    auto collectFree = [this] {
        freeIndex_.Resize(0);
        for (int i = 0; i < params_.Count(); ++i)
            if (params_[i].status == SNlsqPar::Free)
                freeIndex_.Push(i);
        return freeIndex_.Count();
    };

    for (int i = 0; i < params_.Count(); ++i) {
        SNlsqPar& p = params_[i];
        p.correlation = 0.0;
        p.boundCounter = 0;
        p.error = 0.0;
        p.step = p.stepSize;
        p.initialStepSize = p.stepSize;
        p.status = p.stepSize > 0.0 ? SNlsqPar::Free : SNlsqPar::FixedByUser;
    }
    if (collectFree() == 0)
        return NoFreeParameter;
    const int components = points_.Count() > 0 ? points_[0].y.Count() : 0;
    // Formed in long long so that the product cannot overflow an int. One component at 2 points is
    // too little for 3 free parameters.
    if (static_cast<long long>(components) * points_.Count() < freeIndex_.Count())
        return TooFewData;

    TMtx<double> a(params_.Count(), params_.Count());
    covariance_.Resize(params_.Count(), params_.Count(), TMtx<double>::Full, 0);
    gradient_.Resize(params_.Count(), 0.0);
    values_.Resize(components, 0.0);
    std::unique_ptr<CLinAlg> linAlg;
    if (solver == GaussSolver)
        linAlg = std::make_unique<CGauss>();
    else
        linAlg = std::make_unique<CCholesky>();

    double lambda = 1.0;
    int iteration = 0;
    int hold = 0;
    double sPrev = 0.0;
    double s = 0.0;
    double gt = 0.0;
    int result = -1;
    if (maxIterations < 1)
        result = Converged;

    while (result < 0) {
        double largest = 0.0;
        // a. The normal equations at the current values.
        collectFree();
        s = BuildNormalEquations(a);
        if (s == -1.0 && mode != 0) {
            result = NonPositiveModel;
            break;
        }
        const double tolS = MaxOf(std::fabs(s) * 1e-15, kEpsilon);

        // b. A step that made S worse is halved, at most maxHalvings times per iteration.
        if (iteration > 0) {
            int halvings = 0;
            while (s - sPrev > tolS) {
                if (++halvings > maxHalvings) {
                    result = TooManyHalvings;
                    break;
                }
                // lambda is halved and then scales the step already shortened, so the cuts
                // compound: from lambda 1 a step of 8 becomes 4, then 1, then 0.125. Each try also
                // counts as an iteration.
                lambda /= 2.0;
                gt *= lambda;
                for (int f = 0; f < freeIndex_.Count(); ++f) {
                    SNlsqPar& p = params_[freeIndex_[f]];
                    p.step *= lambda;
                    p.value = p.previous + p.step;
                    if (p.error != 0.0)
                        largest = MaxOf(largest, std::fabs(p.step / p.error));
                }
                s = BuildNormalEquations(a);
                if (s == -1.0 && mode != 0) {
                    result = NonPositiveModel;
                    break;
                }
                ReportIteration(iteration, s, gt, largest, lambda);
                // Keeps lambda from being reset in this pass and the next maxHalvings ones: with
                // 2, step e leaves it alone while hold is 2, 1 and 0, and resets it at -1.
                hold = maxHalvings;
                ++iteration;
            }
            if (result >= 0)
                break;
        }

        // c. A singular normal matrix fixes the failing parameter, one at a time.
        while (!linAlg->Decompose(&a, freeIndex_.Count(), freeIndex_.Count())) {
            int failed = linAlg->FailureIndex();
            // Gauss names the failing row by its 1-based pivot entry, which may lie past the
            // last free parameter; that one is taken then, so the loop always fixes one.
            if (failed < 0 || failed >= freeIndex_.Count())
                failed = freeIndex_.Count() - 1;
            params_[freeIndex_[failed]].status = SNlsqPar::Singular;
            if (collectFree() == 0) {
                for (int i = 0; i < params_.Count(); ++i)
                    if (params_[i].status == SNlsqPar::AtUpperBound || params_[i].status == SNlsqPar::AtLowerBound)
                        params_[i].status = SNlsqPar::Free;
                if (collectFree() == 0) {
                    result = NoFreeParameter;
                    break;
                }
            }
            // Decompose worked in place and the set of free parameters has changed, so the
            // equations are rebuilt before the next try. A parameter marked Singular stays out
            // until the next Fit.
            s = BuildNormalEquations(a);
        }
        if (result >= 0)
            break;

        // d. Covariance, errors and the Gauss-Newton step.
        const int nf = freeIndex_.Count();
        // linAlg still points at a, so a must not change between Decompose and this call.
        linAlg->Invert(covariance_);
        for (int i = 0; i < nf; ++i) {
            SNlsqPar& p = params_[freeIndex_[i]];
            const double cii = covariance_(i, i);
            // The product of the two diagonals is 1 for a parameter independent of the others and
            // grows as it is tied to them. With a single parameter, a normal matrix of 4 and a
            // gradient of -2, the covariance is 0.25, the error 0.5 and the step 0.5.
            p.correlation = cii * p.correlation;
            p.error = std::sqrt(std::fabs(cii));
            double step = 0.0;
            for (int j = 0; j < nf; ++j)
                step -= covariance_(i, j) * gradient_[j];
            p.step = step;
        }

        // e.
        if (hold < 0)
            lambda = 1.0;

        // f. Bounds shorten the step of all parameters.
        for (int i = 0; i < nf; ++i) {
            SNlsqPar& p = params_[freeIndex_[i]];
            // The distance to the bound the step heads for. With value 8, upper 10 and step 4 it
            // is 2, so lambda drops to 0.5 and the parameter lands on the bound; one lambda for
            // all keeps the direction of the whole step.
            const double room = p.step > 0.0 ? p.upper - p.value : p.lower - p.value;
            if (std::fabs(p.step) >= std::fabs(room)) {
                if (std::fabs(room / (p.upper - p.lower)) < 1e-15) {
                    // Already at the bound: the step is zeroed, since a room of 0 would otherwise
                    // bring lambda to 0 and stop every parameter.
                    p.value = p.step > 0.0 ? p.upper : p.lower;
                    p.step = 0.0;
                } else {
                    lambda = MinOf(lambda, std::fabs(room / p.step));
                    if (p.error != 0.0)
                        largest = MaxOf(largest, std::fabs(p.step / p.error));
                }
            }
        }

        // g.
        gt = 0.0;
        for (int i = 0; i < nf; ++i) {
            SNlsqPar& p = params_[freeIndex_[i]];
            p.step *= lambda;
            // The change of S that the step predicts to first order, negative when it leads
            // downhill: gradient -2 and step 0.5 give -1.
            gt += gradient_[i] * p.step;
            if (p.step == 0.0 && p.initialStepSize == 0.0) {
                const int kept = p.status;
                if (p.value == p.upper)
                    p.status = SNlsqPar::AtUpperBound;
                else if (p.value == p.lower)
                    p.status = SNlsqPar::AtLowerBound;
                if (kept == SNlsqPar::Free && p.status != SNlsqPar::Free)
                    p.boundCounter = p.boundCounter != 0 ? -boundReleaseCount : 0;
            }
        }

        // h.
        if (tolS > -gt && lambda <= 1.0) {
            // The predicted decrease is smaller than tolS. Leaving here skips step j, so the step
            // just computed is not applied.
            result = Converged;
            break;
        }

        // i.
        --hold;
        ReportIteration(iteration, s, gt, largest, lambda);

        // j. Apply the step; parameters held at a bound are released after a while.
        for (int i = 0; i < params_.Count(); ++i) {
            SNlsqPar& p = params_[i];
            // Lets step b of the next pass go back and try a shorter step from the same place.
            p.previous = p.value;
            if (p.status == SNlsqPar::Free) {
                p.value += p.step;
            } else if (p.status == SNlsqPar::AtUpperBound || p.status == SNlsqPar::AtLowerBound) {
                if (++p.boundCounter >= boundReleaseCount)
                    p.status = SNlsqPar::Free;
            }
        }

        // k.
        if (++iteration >= maxIterations)
            result = Converged;
        // Belongs to the values before the step just applied; the next pass compares its own S
        // with it.
        sPrev = s;
    }

    collectFree();
    // The minus sign marks the closing report, which prints errors in place of steps.
    ReportIteration(-iteration, s, gt, 0.0, lambda);
    return result;
}

void C_NLsq::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(report_ != nullptr ? report_ : stdout, format, args);
    va_end(args);
}

void C_NLsq::ReportIteration(int iteration, double s, double gt, double, double lambda) {
    if (reportInterval < 0)
        return;
    // Interval 0 lets through only the first and the closing report; 5 adds iterations 5, 10 and
    // so on.
    if (reportInterval == 0 ? iteration > 0 : (iteration > 0 && iteration % reportInterval != 0))
        return;
    if (iteration == 0)
        Print("\n Nonlinear Least Square Fit\n S      = chi**2 value\n gt     = estimated function decrease on next "
              "step\n Lambda = step length modificator\n");
    Print("    Iter = %-4d S = %-14g gt = %-10.2g lambd = %-10.2g\r\n", iteration < 0 ? -iteration : iteration, s, gt,
          lambda);
    Print(iteration < 0 ? " No  Param          Err\r\n" : " No  Param          Est. step\r\n");
    for (int i = 0; i < params_.Count(); ++i) {
        const SNlsqPar& p = params_[i];
        if (p.status == SNlsqPar::Free) {
            Print(" %2d. %-10.2g +/- %-10.2g corr=%-10.2g\r\n", i, p.value, iteration < 0 ? p.error : p.step,
                  p.correlation);
        } else {
            const char* text = p.status == SNlsqPar::Singular       ? "Singular"
                               : p.status == SNlsqPar::AtUpperBound ? "Upper Bound"
                               : p.status == SNlsqPar::AtLowerBound ? "Lower Bound"
                                                                    : "Fixed By User";
            Print(" %2d. %-10.2g     %s\r\n", i, p.value, text);
        }
    }
}

void C_NLsq::WriteErrorAnalysis() {
    if (report_ == nullptr)
        return;
    freeIndex_.Resize(0);
    for (int i = 0; i < params_.Count(); ++i)
        if (params_[i].status == SNlsqPar::Free)
            freeIndex_.Push(i);
    const int nf = freeIndex_.Count();
    if (nf == 0 || covariance_.Rows() < nf || covariance_.Cols() < nf)
        return;
    Print("\r\n   Error analisys for each data point using final parameter values (ChiSq only)\r\n\r\n Point       "
          "Fitted     Y  standard  Contribution  Co-ordinates\r\n  No        Y  value     deviation    to ChiSq2    "
          "of data point\r\n");
    for (int p = 0; p < points_.Count(); ++p) {
        SNlsqExDa& point = points_[p];
        if (!EvaluateWithDerivatives(values_, params_, point.x))
            continue;
        for (int c = 0; c < values_.Count() && c < point.y.Count(); ++c) {
            Print("%4d.", p);
            if (values_.Count() > 1)
                Print("%-2d", c);
            const double f = values_[c];
            const double sd = point.y[c].sd;
            if (!(sd > 0.0)) {
                Print(" %14g Point is removed from data set                     ", f);
                continue;
            }
            // Carries the parameter covariance over to the fitted value through its derivatives;
            // the square root of the sum is printed as the standard deviation.
            double var = 0.0;
            for (int i = 0; i < nf; ++i)
                for (int j = 0; j < nf; ++j)
                    var += params_[freeIndex_[i]].derivatives[c] * params_[freeIndex_[j]].derivatives[c] *
                           covariance_(i, j);
            const double r = (f - point.y[c].value) / sd;
            // The last figure is this value's share of S as mode 0 sums it: a difference of 2 with
            // sd 2 gives r = 1 and 0.5.
            Print(" %14g     %-10.2g   %-10.2g  ", f, std::sqrt(std::fabs(var)), r * r / 2.0);
        }
        for (int k = 0; k < point.x.Count(); ++k)
            Print("%10.3g ", point.x[k]);
        Print("\r\n");
    }
}

FILE* C_NLsq::OpenReport(const char* path) {
    CloseReport();
    // Binary mode keeps the line ends in the formats from being translated. The object owns the
    // file and closes it, so the caller must not. If opening fails, Print goes to stdout and
    // WriteErrorAnalysis writes nothing.
    report_ = std::fopen(path, "wb");
    return report_;
}

void C_NLsq::CloseReport() {
    if (report_ != nullptr)
        std::fclose(report_);
    // Cleared so that a further call, such as the destructor's, does not close the file twice.
    report_ = nullptr;
}
