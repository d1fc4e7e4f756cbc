// The magnetic declination from the World Magnetic Model: a spherical-harmonic model of the main
// geomagnetic field of degree and order 12 with a linear secular variation, read at construction
// from "WMM.COF" beside the program and moved to the device's current local date (year + day of
// year / 365). Compute gives degrees east of true north; 0.0 for every position when the model
// could not be read. Only the main-field elements are computed, not their rates.
//
// Compute changes the object's working fields: call it from one thread (the position-processing
// thread) only.
#pragma once

#include <memory>
#include <string>

struct MagneticModel;

class MagneticDeclination {
public:
    static constexpr int kDegree = 12;
    static constexpr int kTerms = (kDegree + 1) * (kDegree + 2) / 2; // 91, index n(n+1)/2 + m

    MagneticDeclination();
    MagneticDeclination(const MagneticDeclination&) = delete;
    MagneticDeclination& operator=(const MagneticDeclination&) = delete;
    ~MagneticDeclination();

    // Declination in degrees at a latitude and longitude in degrees and an ellipsoidal height in
    // metres; 0.0 when no model is loaded.
    double Compute(double latitude, double longitude, double height);

    bool IsLoaded() const { return loaded_ != 0; }
    // The decimal year the coefficients were moved to.
    double DecimalYear() const { return decimalYear_; }

    // Elements of the last computation (degrees and nanotesla).
    struct Elements {
        double declination = 0;
        double inclination = 0;
        double totalIntensity = 0;
        double horizontalIntensity = 0;
        double north = 0;
        double east = 0;
        double down = 0;
    };
    const Elements& LastElements() const { return elements_; }

private:
    bool ReadCoefficients(const std::wstring& path);
    void TimeAdjust();

    unsigned char loaded_ = 0;
    std::unique_ptr<MagneticModel> model_;
    std::unique_ptr<MagneticModel> timedModel_;
    // a, b (km), flattening, eccentricity squared, eccentricity, geomagnetic reference radius (km).
    struct Ellipsoid {
        double a, b, fla, epssq, eps, re;
    } ellipsoid_;
    double sphericalLongitude_ = 0, sphericalLatitude_ = 0, sphericalRadius_ = 0;
    double geodeticLongitude_ = 0, geodeticLatitude_ = 0, geodeticHeight_ = 0; // degrees, km
    double decimalYear_ = 0;
    Elements elements_;
};
