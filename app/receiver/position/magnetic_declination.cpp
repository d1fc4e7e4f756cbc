/*
 * Computes the angle between magnetic and true north by summing a spherical-harmonic field model.
 * The constructor does the one-time work in a fixed order: ReadCoefficients fills model_, the
 * clock gives decimalYear_, and TimeAdjust needs both to fill timedModel_. Each Compute call then
 * converts the position to geocentric coordinates, builds the Legendre functions, sums the field
 * from timedModel_ and rotates it back. The date is taken once, so a long-lived object keeps the
 * field of the day it was built.
 */
#include "app/receiver/position/magnetic_declination.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"
#include "platform/text/scan.h"
#include "platform/time/device_clock.h"

// Coefficients packed by Index. g and h hold for the epoch in model_ and for the moved date in
// timedModel_; gDot and hDot are their changes per year. Terms missing from the file stay 0 and
// add nothing to the field.
struct MagneticModel {
    double editionDate = 0;
    double epoch = 0;
    char modelName[20] = {};
    double g[MagneticDeclination::kTerms + 1] = {};
    double h[MagneticDeclination::kTerms + 1] = {};
    double gDot[MagneticDeclination::kTerms + 1] = {};
    double hDot[MagneticDeclination::kTerms + 1] = {};
    int mainDegree = MagneticDeclination::kDegree;
    int secularDegree = MagneticDeclination::kDegree;
};

namespace {

// Packs the triangle of terms row by row: row 1 takes 1 and 2, row 2 takes 3 to 5, and (12, 12)
// lands on 90. It needs 0 <= m <= n; a larger m would run into the next row.
int Index(int n, int m) {
    return n * (n + 1) / 2 + m;
}

// The date factor is 1/365 in every year, leap years included, as the model's date always was.
constexpr double kYearPerDay = 0.0027397260273972603;

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Counts from 1: 1 March 2024 gives 59 + 1, plus 1 for the leap day, so 61.
int DayOfYear(int year, int month, int day) {
    static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int result = kBefore[(month - 1) % 12] + day;
    if (month > 2 && IsLeap(year))
        ++result;
    return result;
}

} // namespace

MagneticDeclination::MagneticDeclination()
    : ellipsoid_{6378.137, 6356.7523142, 0.0033528106647474805, 0.0, std::sqrt(0.006694380004260592), 6371.2} {
    ellipsoid_.epssq = ellipsoid_.eps * ellipsoid_.eps;
    model_ = std::make_unique<MagneticModel>();
    timedModel_ = std::make_unique<MagneticModel>();
    if (!ReadCoefficients(files::MagneticModelFile()))
        return;
    const devclock::SystemTime now = devclock::GetLocalTime();
    decimalYear_ = now.year + DayOfYear(now.year, now.month, now.day) * kYearPerDay;
    TimeAdjust();
    loaded_ = 1;
}

// Defined here, where MagneticModel is complete: unique_ptr cannot delete a type that the header
// only declares.
MagneticDeclination::~MagneticDeclination() = default;

// Each row is placed by its own n and m, so the order of the rows does not matter and a repeated
// term takes the last value. False means only that the file could not be opened.
bool MagneticDeclination::ReadCoefficients(const std::wstring& path) {
    files::UniqueFile file(files::OpenFile(path, "r"));
    if (!file)
        return false;
    char line[80];
    if (std::fgets(line, sizeof line, file.get()) == nullptr)
        return true; // an empty file reads as a model without coefficients
    char name[80] = {};
    text::Scan(line, "%lf%79s", &model_->epoch, name);
    const std::size_t nameLength = std::min(std::strlen(name), sizeof model_->modelName - 1);
    std::memcpy(model_->modelName, name, nameLength);
    model_->modelName[nameLength] = '\0';
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        if (std::strncmp(line, "9999", 4) == 0)
            break;
        int n = 0, m = 0;
        double g = 0, h = 0, gDot = 0, hDot = 0;
        if (text::Scan(line, "%d%d%lf%lf%lf%lf", &n, &m, &g, &h, &gDot, &hDot) < 6)
            continue;
        // A number beyond the doubles ("-29e351") is no coefficient: the row is skipped as unreadable.
        if (!std::isfinite(g) || !std::isfinite(h) || !std::isfinite(gDot) || !std::isfinite(hDot))
            continue;
        // Keeps Index inside the arrays; n = 0 is refused too, since the field sums start at
        // degree 1.
        if (m < 0 || m > n || n < 1 || n > kDegree)
            continue;
        const int i = Index(n, m);
        model_->g[i] = g;
        model_->h[i] = h;
        model_->gDot[i] = gDot;
        model_->hDot[i] = hDot;
    }
    return true;
}

void MagneticDeclination::TimeAdjust() {
    MagneticModel& timed = *timedModel_;
    const MagneticModel& model = *model_;
    timed.editionDate = model.editionDate;
    timed.epoch = model.epoch;
    std::memcpy(timed.modelName, model.modelName, sizeof timed.modelName);
    timed.mainDegree = model.mainDegree;
    timed.secularDegree = model.secularDegree;
    // Years since the epoch, negative for a date before it. With epoch 2025.0, 2 July 2025 gives
    // 183 / 365 = 0.501, so a rate of 10 moves its coefficient by 5.01.
    const double dt = decimalYear_ - model.epoch;
    for (int n = 1; n <= model.mainDegree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const int i = Index(n, m);
            if (n <= model.secularDegree) {
                timed.g[i] = model.g[i] + dt * model.gDot[i];
                timed.h[i] = model.h[i] + dt * model.hDot[i];
                timed.gDot[i] = model.gDot[i];
                timed.hDot[i] = model.hDot[i];
            } else {
                timed.g[i] = model.g[i];
                timed.h[i] = model.h[i];
            }
        }
    }
}

double MagneticDeclination::Compute(double latitude, double longitude, double height) {
    elements_.declination = 0.0;
    if (!loaded_)
        return 0.0;
    const double pi = 2.0 * std::acos(0.0);
    const double degToRad = pi / 180.0;
    geodeticLongitude_ = longitude;
    geodeticLatitude_ = latitude;
    geodeticHeight_ = height * 0.001;

    // Geodetic to geocentric spherical coordinates (km).
    const double sinPhi = std::sin(latitude * degToRad);
    const double cosPhi = std::cos(latitude * degToRad);
    // Radius of curvature in the prime vertical: a at the equator, about 6399.6 km at a pole,
    // where the factor 1 - epssq in z brings it back to b.
    const double rc = ellipsoid_.a / std::sqrt(1.0 - ellipsoid_.epssq * sinPhi * sinPhi);
    const double p = (rc + geodeticHeight_) * cosPhi;
    const double z = (rc * (1.0 - ellipsoid_.epssq) + geodeticHeight_) * sinPhi;
    sphericalRadius_ = std::sqrt(p * p + z * z);
    sphericalLatitude_ = std::asin(z / sphericalRadius_) / degToRad;
    sphericalLongitude_ = longitude;

    // Spherical-harmonic variables.
    std::vector<double> relativeRadiusPower(kDegree + 1);
    std::vector<double> cosMLambda(kDegree + 1), sinMLambda(kDegree + 1);
    const double ratio = ellipsoid_.re / sphericalRadius_;
    // Entry n holds the ratio to the power n + 2, the rate at which the field of degree n fades
    // with distance.
    relativeRadiusPower[0] = ratio * ratio;
    for (int n = 1; n <= kDegree; ++n)
        relativeRadiusPower[n] = relativeRadiusPower[n - 1] * ratio;
    const double cosLambda = std::cos(sphericalLongitude_ * degToRad);
    const double sinLambda = std::sin(sphericalLongitude_ * degToRad);
    cosMLambda[0] = 1.0;
    sinMLambda[0] = 0.0;
    cosMLambda[1] = cosLambda;
    sinMLambda[1] = sinLambda;
    for (int m = 2; m <= kDegree; ++m) {
        cosMLambda[m] = cosMLambda[m - 1] * cosLambda - sinMLambda[m - 1] * sinLambda;
        sinMLambda[m] = cosMLambda[m - 1] * sinLambda + sinMLambda[m - 1] * cosLambda;
    }

    // Associated Legendre functions, Gauss-normalised recursion, then Schmidt semi-normalised.
    std::vector<double> pcup(kTerms + 1, 0.0), dpcup(kTerms + 1, 0.0), schmidt(kTerms + 1, 0.0);
    const double x = std::sin(sphericalLatitude_ * degToRad);
    // The product form keeps its precision near the poles, where 1 - x * x would cancel.
    const double zz = std::sqrt((1.0 - x) * (1.0 + x));
    pcup[0] = 1.0;
    dpcup[0] = 0.0;
    for (int n = 1; n <= kDegree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const int i = Index(n, m);
            if (n == m) {
                const int i1 = Index(n - 1, m - 1);
                pcup[i] = zz * pcup[i1];
                // dpcup is the derivative by colatitude: this is the product rule on zz *
                // pcup[i1], with x as the derivative of zz.
                dpcup[i] = zz * dpcup[i1] + x * pcup[i1];
            } else if (n == 1 && m == 0) {
                const int i1 = Index(n - 1, m);
                pcup[i] = x * pcup[i1];
                dpcup[i] = x * dpcup[i1] - zz * pcup[i1];
            } else if (m == n - 1) {
                // Degree n - 2 has no term of order n - 1, and Index would yield the first term of
                // row n - 1 instead, so the two-step recursion below cannot serve here.
                const int i1 = Index(n - 1, m);
                pcup[i] = x * pcup[i1];
                dpcup[i] = x * dpcup[i1] - zz * pcup[i1];
            } else {
                const int i1 = Index(n - 1, m);
                const int i2 = Index(n - 2, m);
                // For n = 2, m = 0 this is 1 / 3, so pcup becomes x * x - 1 / 3; its Schmidt
                // factor 1.5 later turns that into the familiar (3 * x * x - 1) / 2.
                const double k = static_cast<double>((n - 1) * (n - 1) - m * m) / ((2 * n - 1) * (2 * n - 3));
                pcup[i] = x * pcup[i1] - k * pcup[i2];
                dpcup[i] = x * dpcup[i1] - zz * pcup[i1] - k * dpcup[i2];
            }
        }
    }
    schmidt[0] = 1.0;
    for (int n = 1; n <= kDegree; ++n) {
        schmidt[Index(n, 0)] = schmidt[Index(n - 1, 0)] * (2 * n - 1) / n;
        for (int m = 1; m <= n; ++m) {
            // Orders above 0 carry an extra root of 2 in the Schmidt norm; it enters at m = 1 and
            // passes along the row. For n = 2 the first factors are 1.5 and 1.5 * sqrt(4 / 3) =
            // 1.732.
            const int j = m == 1 ? 2 : 1;
            schmidt[Index(n, m)] = schmidt[Index(n, m - 1)] * std::sqrt(static_cast<double>((n - m + 1) * j) / (n + m));
        }
    }
    for (int n = 1; n <= kDegree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const int i = Index(n, m);
            pcup[i] *= schmidt[i];
            // Latitude runs against colatitude, so the derivative changes sign.
            dpcup[i] = -dpcup[i] * schmidt[i];
        }
    }

    // Field summation in the spherical frame.
    const MagneticModel& timed = *timedModel_;
    // North, east and down. A lone g(1, 0) of -29000 at the equator with ratio 1 meets dpcup = 1
    // and pcup = 0, giving bx = 29000 and bz = 0: a level field pointing north.
    double bx = 0, by = 0, bz = 0;
    for (int n = 1; n <= kDegree; ++n) {
        for (int m = 0; m <= n; ++m) {
            const int i = Index(n, m);
            const double gc = timed.g[i] * cosMLambda[m] + timed.h[i] * sinMLambda[m];
            bz -= relativeRadiusPower[n] * gc * (n + 1) * pcup[i];
            by += relativeRadiusPower[n] * (timed.g[i] * sinMLambda[m] - timed.h[i] * cosMLambda[m]) * m * pcup[i];
            bx -= relativeRadiusPower[n] * gc * dpcup[i];
        }
    }
    const double cosPhiPrime = std::cos(sphericalLatitude_ * degToRad);
    if (std::fabs(cosPhiPrime) > 1e-10) {
        by /= cosPhiPrime;
    } else {
        // At a geographic pole the east component has no limit through the division; it comes
        // from the pole sum of the m = 1 terms instead.
        std::vector<double> pcupS(kDegree + 1, 0.0);
        pcupS[0] = 1.0;
        double s1 = 1.0;
        by = 0.0;
        for (int n = 1; n <= kDegree; ++n) {
            const int i = Index(n, 1);
            // s1 follows the Schmidt factor of order 0 and s3 is that of order 1; pcupS is the
            // order 1 function with its cosine divided out. Higher orders keep a cosine factor and
            // vanish at the pole.
            s1 = s1 * (2 * n - 1) / n;
            const double s3 = s1 * std::sqrt(2.0 * n / (n + 1));
            if (n == 1) {
                pcupS[n] = pcupS[n - 1];
            } else {
                const double k = static_cast<double>((n - 1) * (n - 1) - 1) / ((2 * n - 1) * (2 * n - 3));
                pcupS[n] = x * pcupS[n - 1] - k * pcupS[n - 2];
            }
            by += relativeRadiusPower[n] * (timed.g[i] * sinLambda - timed.h[i] * cosLambda) * pcupS[n] * s3;
        }
    }

    // Back to the geodetic frame.
    const double psi = (sphericalLatitude_ - geodeticLatitude_) * degToRad;
    elements_.north = bx * std::cos(psi) - bz * std::sin(psi);
    elements_.east = by;
    elements_.down = bx * std::sin(psi) + bz * std::cos(psi);
    elements_.horizontalIntensity = std::sqrt(elements_.north * elements_.north + elements_.east * elements_.east);
    elements_.totalIntensity =
        std::sqrt(elements_.horizontalIntensity * elements_.horizontalIntensity + elements_.down * elements_.down);
    // atan2 keeps the quadrant, so the result spans -180 to 180, positive to the east: north 20000
    // and east 2000 give 5.71.
    elements_.declination = std::atan2(elements_.east, elements_.north) * 180.0 / pi;
    elements_.inclination = std::atan2(elements_.down, elements_.horizontalIntensity) * 180.0 / pi;
    // Coefficients too large for the field sums (or an epoch beyond the years) give no direction:
    // such a model corrects no course.
    if (!std::isfinite(elements_.declination))
        elements_.declination = 0.0;
    return elements_.declination;
}
