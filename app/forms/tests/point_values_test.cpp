#include "app/forms/point_values.h"

#include <gtest/gtest.h>

namespace {

// A display in feet over a job whose linear unit is `unitMetres` long.
class FeetUnits : public JobUnits {
public:
    explicit FeetUnits(double unitMetres) : unitMetres_(unitMetres) {}
    double DistUnitsToMetres(double value) const override { return value * 0.3048; }
    double MetresToDistUnits(double metres) const override { return metres / 0.3048; }
    double MetresToLinearUnit(double metres) const override { return metres / unitMetres_; }
    std::wstring ShortDistUnitName() const override { return L"ft"; }

private:
    double unitMetres_;
};

TEST(ReferenceAngleText, splits_the_absolute_value_and_takes_the_letter_from_the_sign) {
    struct Case {
        double degrees;
        const wchar_t* text;
    };
    const Case cases[] = {
        {-0.5, L" 0\u00b0 30' 0.00\" W"},
        {0.5, L" 0\u00b0 30' 0.00\" E"},
        {0.0, L" 0\u00b0 0' 0.00\" E"},
        {-0.0000001, L" 0\u00b0 0' 0.00\" W"}, // the sign of the value, not of what shows
        {15.25, L" 15\u00b0 15' 0.00\" E"},
        {-179.999999, L" 180\u00b0 0' 0.00\" W"},
        {47.1443937222222, L" 47\u00b0 8' 39.82\" E"},
        // 0.9999999 degrees is 3599.99964 seconds: carried into a whole degree, never "60.00"
        // seconds (a text the edit refuses to read back).
        {0.9999999, L" 1\u00b0 0' 0.00\" E"},
        {12.0 + 59.0 / 60 + 59.996 / 3600, L" 13\u00b0 0' 0.00\" E"},
        {12.0 + 59.0 / 60 + 59.994 / 3600, L" 12\u00b0 59' 59.99\" E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceAngleText(c.degrees, L'E', L'W'), c.text) << c.degrees;
    EXPECT_EQ(ReferenceAngleText(-33.5, L'N', L'S'), L" 33\u00b0 30' 0.00\" S");
}

TEST(RoundToThousandths, rounds_half_up_to_millimetres) {
    const double cases[][2] = {{12.34567, 12.346}, {12.3455, 12.346}, {12.3454, 12.345},
                               {-1.0004, -1.0},    {-1.0006, -1.001}, {0, 0},
                               {1e6 + 0.0004, 1e6}};
    for (const auto& c : cases)
        EXPECT_NEAR(RoundToThousandths(c[0]), c[1], 1e-9) << c[0];
}

TEST(JobUnits, display_values_go_through_metres_into_the_job_unit_and_back) {
    const FeetUnits metreJob(1.0), footJob(0.3048);
    EXPECT_DOUBLE_EQ(DisplayToJob(metreJob, 328.084), 100.0000032);
    EXPECT_NEAR(JobToDisplay(metreJob, 100.0000032), 328.084, 1e-9);
    // A job in feet shown in feet: unchanged both ways.
    EXPECT_NEAR(DisplayToJob(footJob, 328.084), 328.084, 1e-9);
    EXPECT_NEAR(JobToDisplay(footJob, 10.0), 10.0, 1e-12);
    EXPECT_EQ(DisplayToJob(JobUnits::Metres(), 12.5), 12.5);
    EXPECT_EQ(JobUnits::Metres().ShortDistUnitName(), L"m");
}

} // namespace
