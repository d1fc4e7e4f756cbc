// Lengths and angles as the go-to and point forms show them. The forms cannot reach the job
// document, so its owner hands them a JobUnits: the display unit (metres or feet, by the user's
// settings) and the job system's linear unit. Job values are shown in the display unit and typed
// values are taken back into job units; the point form keeps millimetres.
#pragma once

#include <string>

class JobUnits {
public:
    virtual ~JobUnits() = default;
    virtual double DistUnitsToMetres(double value) const = 0;
    virtual double MetresToDistUnits(double metres) const = 0;
    // A length in metres expressed in the job system's linear unit.
    virtual double MetresToLinearUnit(double metres) const = 0;
    // The display unit's short name ("m", "ft").
    virtual std::wstring ShortDistUnitName() const = 0;

    // Metres everywhere: what the forms use until they are given the document's units.
    static const JobUnits& Metres();
};

// A job length in the display unit, and a display length back in job units.
double JobToDisplay(const JobUnits& units, double value);
double DisplayToJob(const JobUnits& units, double value);
// Rounded to three decimals: floor(v x 1000 + 0.5) x 0.001.
double RoundToThousandths(double value);

// A reference latitude or longitude as the destination form shows it, " 0° 30' 0.00\" W": whole
// degrees, whole minutes and seconds with two decimals of the absolute value, then the letter of
// its sign (also when the whole degrees are 0).
std::wstring ReferenceAngleText(double degrees, wchar_t positiveLetter, wchar_t negativeLetter);
