/*
 * Runs the least-squares fitter through its polynomial, exponential and ellipse models and
 * compares values, errors, status codes and report text with stored scipy results or hand-worked
 * numbers. A model is set up by Init, AddPoint and SetParameter, or by GenerateTestData in their
 * place, before Fit is called. Tests that read a report open it before the fit whose output they
 * want and close it before reading the text. Tests on generated data first reset the random
 * deviates, whose state is shared between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/devices/numerics/nlsq_models.h"
#include "app/devices/numerics/random_deviates.h"
#include "app/devices/numerics/tests/expected_data.h"

namespace {

std::string ReadFile(const std::string& path) {
    // Binary mode hands over the report's mixed \n and \r\n line ends unchanged, which the exact
    // text comparison relies on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A report file in the test's temporary folder, removed afterwards.
class ReportFile {
public:
    // The process id keeps test programs running side by side apart. Within one process every
    // instance gets the same path, so only one may be alive at a time.
    ReportFile() : path_(::testing::TempDir() + "nlsq_report_" + std::to_string(::getpid()) + ".txt") {}
    ~ReportFile() { std::remove(path_.c_str()); }
    const char* Path() const { return path_.c_str(); }
    // Call this after CloseReport; text still buffered by the writer would be missing from the
    // result.
    std::string Text() const { return ReadFile(path_); }

private:
    std::string path_;
};

// Ellipse samples with known scales, offsets and one skew angle against scipy.optimize.least_squares
// on the same residuals (f - 1) / sd, start values and bounds (tests/data/make_expected.py).
TEST(C_NLsq, ellipse_fit_agrees_with_scipy) {
    const std::vector<ExpectedRecord> cases = ReadExpected("ellipse_fit.txt", "case");
    // Stops on an empty or shortened data file, which would otherwise let the loop pass without
    // checking anything.
    ASSERT_EQ(cases.size(), 2u);
    // The expected arrays list only the free parameters, in this order: fitted[4] and errors[4]
    // belong to parameter 6.
    const int freeParams[5] = {0, 1, 3, 4, 6};
    for (const ExpectedRecord& c : cases) {
        SCOPED_TRACE(c.name);
        C_NLsqEllipse2D model;
        model.skew = 1;
        model.reportInterval = -1;
        ASSERT_EQ(model.Init(1, 8, 2), 1);
        for (size_t k = 0; k < c["x0"].size(); ++k) {
            // The target is 1 for every sample because the residual is (f - 1) / sd; the measured
            // position goes in as the two coordinates.
            const double y = 1.0, sd = 0.05, x[2] = {c["x0"][k], c["x1"][k]};
            ASSERT_EQ(model.AddPoint(&y, &sd, x), 1);
        }
        for (int i = 0; i < 8; ++i) {
            const double v = c["start"][i];
            const bool isFree = i == 0 || i == 1 || i == 3 || i == 4 || i == 6;
            // A step of 0 marks a parameter as fixed, so the angle gets an absolute step: one
            // relative to a start value of 0 would fix it by accident.
            const double step = i == 6 ? 0.05 : 0.1 * std::fabs(v);
            model.SetParameter(i, v, isFree ? step : 0.0, c["lower"][i], c["upper"][i]);
        }
        ASSERT_EQ(model.Fit(100, C_NLsq::CholeskySolver, 0), 0);
        const bool clean = c.name == "clean";
        for (int f = 0; f < 5; ++f) {
            const SNlsqPar& p = model.Parameter(freeParams[f]);
            EXPECT_EQ(p.status, SNlsqPar::Free) << f;
            const double expected = c["fitted"][f];
            // Clean data pins the solution down to rounding, so a relative limit works. With noise
            // the two optimisers may stop at slightly different points, and a tenth of the
            // standard error is close enough.
            if (clean)
                EXPECT_NEAR(p.value, expected, 1e-6 * std::fabs(expected)) << f;
            else
                EXPECT_NEAR(p.value, expected, 0.1 * c["errors"][f]) << f;
            EXPECT_NEAR(p.error, c["errors"][f], 0.01 * c["errors"][f]) << f;
        }
        EXPECT_EQ(model.Parameter(7).value, 0.0);
        EXPECT_EQ(model.Parameter(7).status, SNlsqPar::FixedByUser);
        // S of the final values, from the error analysis's contributions.
        ReportFile report;
        // Opened only after the first fit, so that the "Iter = 0" line found below describes the
        // solution and not the start values.
        ASSERT_NE(model.OpenReport(report.Path()), nullptr);
        model.reportInterval = 0;
        model.Fit(1, C_NLsq::CholeskySolver, 0); // one more step from the solution: S unchanged
        model.CloseReport();
        const std::string text = report.Text();
        const size_t at = text.find("    Iter = 0    S = ");
        ASSERT_NE(at, std::string::npos);
        // The search text is 20 characters long, so the number begins at + 20; stod ignores the
        // padding behind it.
        const double s = std::stod(text.substr(at + 20, 14));
        // S is almost 0 for clean data, where a relative comparison would mean nothing.
        if (clean)
            EXPECT_LT(s, 1e-12);
        else
            EXPECT_NEAR(s, c["S"][0], 1e-5 * c["S"][0]); // the report prints 6 digits
    }
}

// The polynomial and exponential models on their generators' data, against scipy.
TEST(C_NLsq, generated_curves_and_their_fits_agree_with_scipy) {
    const std::vector<ExpectedRecord> cases = ReadExpected("curve_fit.txt", "model");
    ASSERT_EQ(cases.size(), 3u);
    for (const ExpectedRecord& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<C_NLsq> model;
        if (c.name == "poly")
            model = std::make_unique<C_NlsqPolinom>(2);
        else if (c.name == "exp")
            model = std::make_unique<C_NlsqExp>();
        else
            model = std::make_unique<C_NlsqExpIncr>();
        model->reportInterval = -1;
        // Restarts the shared generator so that the noise matches the stored data whichever tests
        // ran before.
        ResetRandomDeviates();
        const int n = static_cast<int>(c["n"][0]);
        ASSERT_EQ(model->GenerateTestData(n, c["noise"][0]), 1);
        ASSERT_EQ(model->PointCount(), n);
        for (int k = 0; k < n; ++k) {
            const SNlsqExDa& point = model->Point(k);
            // The samples are compared before the fit, so a difference in the generated data shows
            // up here and not as a puzzling fit result.
            EXPECT_DOUBLE_EQ(point.x[0], c["x"][k]) << k;
            EXPECT_DOUBLE_EQ(point.y[0].value, c["y"][k]) << k;
            EXPECT_DOUBLE_EQ(point.y[0].sd, c["sd"][k]) << k;
        }
        // Only the value is replaced by the stored start; the bounds and step sizes stay as the
        // generator set them.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(model->Parameter(i).lower, -100.0);
            EXPECT_EQ(model->Parameter(i).upper, 100.0);
            model->Parameter(i).value = c["start"][i];
        }
        // Near the minimum the forward differences make S wobble by more than its tolerance, so the
        // fit may end on its halving limit (13) instead of the convergence test; both end there.
        const int result = model->Fit(200, C_NLsq::CholeskySolver, 0);
        EXPECT_TRUE(result == 0 || result == 13) << result;
        for (int i = 0; i < 3; ++i) {
            const SNlsqPar& p = model->Parameter(i);
            EXPECT_NEAR(p.value, c["fitted"][i], 0.1 * c["errors"][i]) << i;
            EXPECT_NEAR(p.error, c["errors"][i], 0.01 * c["errors"][i]) << i;
        }
    }
}

TEST(C_NLsq, early_results) {
    C_NlsqPolinom fixed(1);
    fixed.Init(1, 2, 1);
    const double y[3] = {1, 2, 3}, sd = 1.0, x[3] = {0, 1, 2};
    for (int k = 0; k < 3; ++k)
        fixed.AddPoint(&y[k], &sd, &x[k]);
    fixed.SetParameter(0, 0, 0.0, -10, 10);
    // A negative step fixes a parameter just as 0 does. Three points are present, so a shortage of
    // data cannot be the cause of the result.
    fixed.SetParameter(1, 0, -1.0, -10, 10);
    EXPECT_EQ(fixed.Fit(10, 1, 0), C_NLsq::NoFreeParameter);

    C_NlsqPolinom few(2);
    few.Init(1, 3, 1);
    for (int i = 0; i < 3; ++i)
        few.SetParameter(i, 0, 1.0, -10, 10);
    EXPECT_EQ(few.Fit(10, 1, 0), C_NLsq::TooFewData);
    few.AddPoint(&y[0], &sd, &x[0]);
    few.AddPoint(&y[1], &sd, &x[1]);
    // Two points cannot determine three free parameters. The third point below is enough, although
    // it leaves no degree of freedom, and the same object can be fitted after the refusals.
    EXPECT_EQ(few.Fit(10, 1, 0), C_NLsq::TooFewData);
    few.AddPoint(&y[2], &sd, &x[2]);
    few.reportInterval = -1;
    EXPECT_EQ(few.Fit(10, 1, 0), C_NLsq::Converged);

    // Likelihood mode stops at a model value <= 0.
    C_NlsqPolinom likely(0);
    likely.Init(1, 1, 1);
    likely.reportInterval = -1;
    likely.AddPoint(&y[0], &sd, &x[0]);
    // The constant model equals its parameter, so the start value -1 makes the first evaluation
    // negative.
    likely.SetParameter(0, -1.0, 0.1, -10, 10);
    EXPECT_EQ(likely.Fit(10, 1, 1), C_NLsq::NonPositiveModel);
}

// Fit of a constant to y = 1, 1, 3, 3: one exact step from 0 to 2 (A = 4, g = -8), then the final
// report and the error analysis.
TEST(C_NLsq, report_and_error_analysis_text) {
    C_NlsqPolinom model(0);
    model.Init(1, 1, 1);
    const double y[4] = {1, 1, 3, 3}, sd = 1.0, x[4] = {0.5, 1.5, 2.5, 3.5};
    for (int k = 0; k < 4; ++k)
        model.AddPoint(&y[k], &sd, &x[k]);
    model.SetParameter(0, 0.0, 1.0, -10, 10);
    ReportFile report;
    // The report interval keeps its default here, and both iteration 0 and iteration 1 are
    // written.
    ASSERT_NE(model.OpenReport(report.Path()), nullptr);
    ASSERT_EQ(model.Fit(10, C_NLsq::CholeskySolver, 0), 0);
    EXPECT_EQ(model.Parameter(0).value, 2.0);
    model.WriteErrorAnalysis();
    model.CloseReport();
    // S is half the sum of squared residuals: (1 + 1 + 9 + 9) / 2 = 10 at 0, and 4 / 2 = 2 at the
    // solution. gt is gradient times step, -8 * 2 = -16, and the error is 1 / sqrt(4) = 0.5. The
    // four contributions of 0.5 add up to the final S.
    const std::string expected =
        "\n Nonlinear Least Square Fit\n S      = chi**2 value\n gt     = estimated function decrease on next step\n"
        " Lambda = step length modificator\n"
        "    Iter = 0    S = 10             gt = -16        lambd = 1         \r\n"
        " No  Param          Est. step\r\n"
        "  0. 0          +/- 2          corr=1         \r\n"
        "    Iter = 1    S = 2              gt = 0          lambd = 1         \r\n"
        " No  Param          Err\r\n"
        "  0. 2          +/- 0.5        corr=1         \r\n"
        "\r\n   Error analisys for each data point using final parameter values (ChiSq only)\r\n\r\n"
        " Point       Fitted     Y  standard  Contribution  Co-ordinates\r\n"
        "  No        Y  value     deviation    to ChiSq2    of data point\r\n"
        "   0.              2     0.5          0.5                0.5 \r\n"
        "   1.              2     0.5          0.5                1.5 \r\n"
        "   2.              2     0.5          0.5                2.5 \r\n"
        "   3.              2     0.5          0.5                3.5 \r\n";
    EXPECT_EQ(report.Text(), expected);
}

TEST(C_NLsq, an_entry_without_deviation_takes_no_part) {
    auto fit = [](bool withRemoved, std::string* text) {
        C_NlsqPolinom model(1);
        model.Init(1, 2, 1);
        // The fourth point lies far off the line through the others, so even a small weight would
        // shift the fit visibly.
        const double y[4] = {1.0, 2.9, 5.1, 100.0}, sd[4] = {0.1, 0.1, 0.1, 0.0}, x[4] = {0, 1, 2, 3};
        for (int k = 0; k < (withRemoved ? 4 : 3); ++k)
            model.AddPoint(&y[k], &sd[k], &x[k]);
        model.SetParameter(0, 0.5, 0.1, -10, 10);
        model.SetParameter(1, 0.5, 0.1, -10, 10);
        ReportFile report;
        model.OpenReport(report.Path());
        model.reportInterval = -1;
        model.Fit(20, 1, 0);
        model.WriteErrorAnalysis();
        model.CloseReport();
        // The text has to be copied out here, since the file is deleted when `report` goes out of
        // scope.
        if (text)
            *text = report.Text();
        return std::make_pair(model.Parameter(0).value, model.Parameter(1).value);
    };
    std::string text;
    const auto with = fit(true, &text);
    const auto without = fit(false, nullptr);
    // Exact equality is intended: the removed entry must not change even the last bit of either
    // value.
    EXPECT_EQ(with, without);
    // The removed point still gets its fitted value: the line through the other three is 0.95 +
    // 2.05 x, which is 7.1 at x = 3.
    EXPECT_NE(text.find("   3.            7.1 Point is removed from data set                              3 \r\n"),
              std::string::npos)
        << text;
}

TEST(C_NLsq, a_parameter_without_effect_is_singular_and_the_rest_fit) {
    // Without the skew flag the skew angles change nothing: their derivatives are 0.
    C_NLsqEllipse2D model;
    model.Init(1, 8, 2);
    for (int k = 0; k < 36; ++k) {
        const double t = 2 * M_PI * k / 36;
        // These samples lie on an ellipse with centre (10, 20) and half axes 100 and 200, hence
        // the expected scales 1/100 = 0.01 and 1/200 = 0.005.
        const double y = 1.0, sd = 0.05, x[2] = {10 - 100 * std::cos(t), 20 + 200 * std::sin(t)};
        model.AddPoint(&y, &sd, x);
    }
    model.SetParameter(0, 0.011, 0.001, 0.001, 1);
    model.SetParameter(1, 0.0045, 0.0005, 0.001, 1);
    model.SetParameter(3, 12, 1, -100, 100);
    model.SetParameter(4, 18, 1, -100, 100);
    // The positive step asks for a fit of this angle; it is the fit itself that finds it singular
    // and leaves it at 0.1.
    model.SetParameter(6, 0.1, 0.05, -1, 1);
    ReportFile report;
    model.OpenReport(report.Path());
    model.reportInterval = 0;
    EXPECT_EQ(model.Fit(50, 1, 0), 0);
    model.CloseReport();
    EXPECT_EQ(model.Parameter(6).status, SNlsqPar::Singular);
    EXPECT_NEAR(model.Parameter(0).value, 0.01, 1e-9);
    EXPECT_NEAR(model.Parameter(1).value, 0.005, 1e-9);
    EXPECT_NEAR(model.Parameter(3).value, 10, 1e-6);
    EXPECT_NEAR(model.Parameter(4).value, 20, 1e-6);
    const std::string text = report.Text();
    EXPECT_NE(text.find("  6. 0.1            Singular\r\n"), std::string::npos) << text;
    // Parameter 2 was never passed to SetParameter: it stays at 0 and counts as fixed.
    EXPECT_NE(text.find("  2. 0              Fixed By User\r\n"), std::string::npos);
    // Report interval 0: the first iteration with its header and the final report only.
    EXPECT_EQ(text.find("\n Nonlinear Least Square Fit\n"), 0u);
    size_t iterLines = 0;
    for (size_t at = text.find("    Iter = "); at != std::string::npos; at = text.find("    Iter = ", at + 1))
        ++iterLines;
    EXPECT_EQ(iterLines, 2u);
    // npos is the largest size_t, so without this check a missing final table would satisfy the
    // comparison below.
    EXPECT_NE(text.rfind(" No  Param          Err\r\n"), std::string::npos);
    EXPECT_GT(text.rfind(" No  Param          Err\r\n"), text.find(" No  Param          Est. step\r\n"));
}

TEST(C_NLsq, a_bound_stops_the_value_exactly) {
    // A constant fitted to data at 5 with its upper bound at 3: lambda halves the first step so the
    // value lands on the bound, and the next step, outward, leaves it there.
    for (int solver : {1, 2}) {
        C_NlsqPolinom model(0);
        model.Init(1, 1, 1);
        model.reportInterval = -1;
        const double y = 5.0, sd = 1.0, x = 0.0;
        model.AddPoint(&y, &sd, &x);
        model.AddPoint(&y, &sd, &x);
        // The full step from 1 to 5 is 4. Halved to 2 it ends at 1 + 2 = 3, exactly on the bound.
        model.SetParameter(0, 1.0, 0.5, 0.0, 3.0);
        // Resting on a bound counts as convergence, although the data still pull the value
        // outward.
        EXPECT_EQ(model.Fit(10, solver, 0), 0);
        EXPECT_EQ(model.Parameter(0).value, 3.0) << solver;
    }
}

TEST(C_NLsq, generators_of_the_ellipse_models_fill_every_parameter_they_evaluate) {
    for (int kind = 0; kind < 3; ++kind) {
        std::unique_ptr<C_NLsq> model;
        int expected = 8;
        if (kind == 0) {
            model = std::make_unique<C_NLsqEllipse2D>();
        } else {
            model = std::make_unique<C_NLsqEllipseUF3D>(kind == 2);
            expected = kind == 2 ? 7 : 8;
        }
        model->reportInterval = -1;
        ResetRandomDeviates();
        ASSERT_EQ(model->GenerateTestData(40, 2.0), 1);
        EXPECT_EQ(model->PointCount(), 40);
        // Has to stop the test on a mismatch, because `expected` limits the parameter indices used
        // below.
        ASSERT_EQ(model->ParameterCount(), expected);
        EXPECT_EQ(model->Parameter(0).value, 1.0 / 1000);
        EXPECT_LT(model->Parameter(4).stepSize, 0.0); // no skew: the fifth is fixed
        for (int i = 5; i < expected; ++i)
            EXPECT_EQ(model->Parameter(i).stepSize, 0.0);
        // The data path runs: every sample evaluates.
        model->Fit(3, 1, 0);
        for (int i = 0; i < expected; ++i)
            EXPECT_TRUE(std::isfinite(model->Parameter(i).value));
    }
}

} // namespace
