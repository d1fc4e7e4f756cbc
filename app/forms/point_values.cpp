/*
 * Converts lengths between job and display units by way of metres, and rounds and formats values
 * for the forms.
 */
#include "app/forms/point_values.h"

#include "platform/text/format.h"

#include <cmath>

namespace {

class MetreUnits : public JobUnits {
public:
    double DistUnitsToMetres(double value) const override { return value; }
    double MetresToDistUnits(double metres) const override { return metres; }
    double MetresToLinearUnit(double metres) const override { return metres; }
    std::wstring ShortDistUnitName() const override { return L"m"; }
};

} // namespace

const JobUnits& JobUnits::Metres() {
    // Lives until the program ends, so pointers to it kept as defaults stay valid.
    static const MetreUnits metres;
    return metres;
}

// MetresToLinearUnit(1.0) is the number of job units in a metre, so the division gives metres:
// with 3.28084 feet to the metre, 328.084 becomes 100.
double JobToDisplay(const JobUnits& units, double value) {
    return units.MetresToDistUnits(value / units.MetresToLinearUnit(1.0));
}

double DisplayToJob(const JobUnits& units, double value) {
    return units.MetresToLinearUnit(units.DistUnitsToMetres(value));
}

// Halves go up, also below zero: 0.0625 gives 0.063 but -0.0625 gives -0.062.
double RoundToThousandths(double value) {
    return std::floor(value * 1000 + 0.5) * 0.001;
}

std::wstring ReferenceAngleText(double degrees, wchar_t positiveLetter, wchar_t negativeLetter) {
    // Rounded to the hundredths shown before the split: rounding to finer steps let 59.996" print
    // as "60.00", a text the edit then refuses to read back.
    const double total = std::floor(std::fabs(degrees) * 3600 * 100 + 0.5) / 100;
    // Splitting the rounded total carries correctly: 59.996 seconds became 60, which gives 0
    // degrees, 1 minute and 0.00 seconds.
    const int wholeDegrees = static_cast<int>(total / 3600);
    const int minutes = static_cast<int>(std::fmod(total, 3600) / 60);
    const double seconds = std::fmod(total, 60);
    return text::Format(L" %d\u00b0 %d' %.2lf\" %lc", wholeDegrees, minutes, seconds,
                        degrees < 0 ? negativeLetter : positiveLetter);
}
