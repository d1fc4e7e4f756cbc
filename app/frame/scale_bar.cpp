/*
 * Picks a scale bar whose ground length reads as a round number. ChooseScaleBarLength tries the
 * long unit, then the short one; for each, ScaleBarUnitLength derives a starting factor and
 * FitScaleBarFactor adjusts it to the screen.
 */
#include "app/frame/scale_bar.h"

#include <cmath>

double ScaleBarGroundLength(double scale) {
    double r = 1 / scale;
    const double whole = std::trunc(r);
    // 4999.9999 truncates to 4999, which neither 2 nor 5 divides, so adding 0.5 gives 5000 and 100
    // m of ground. A whole part of 5000 is left alone.
    if (std::fmod(whole, 2) != 0 && std::fmod(whole, 5) != 0 && r != 1)
        r += 0.5;
    return std::trunc(r) * kScaleBarReference;
}

void FitScaleBarFactor(const ScaleBarUnits& units, double s0, double& t) {
    // With t or s0 at zero the first loop below would never end; the negated tests turn away NaN
    // as well.
    if (!(t > 0) || !(s0 > 0))
        return;
    while (t * s0 < units.shortest)
        t *= 2.5;
    while (t * s0 > units.longest)
        t *= 0.2;
    if (t * s0 < units.shortest)
        t *= 2.5;
}

void ScaleBarUnitLength(const ScaleBarUnits& units, double s0, int u, double ground, double& t, double& value) {
    t = units.metresPerUnit[u];
    // Strips powers of ten from the unit: 1000 m per km starts at 1, 1609.344 m per mile at
    // 1.609344.
    while (t >= 10)
        t /= 10;
    FitScaleBarFactor(units, s0, t);
    value = t / units.metresPerUnit[u] * ground;
}

void ChooseScaleBarLength(const ScaleBarUnits& units, double ground, double s0, double& screenLength, double& value,
                          std::wstring& unitName) {
    int chosen = -1;
    double t = 0, v = 0;
    // With m and km, 100 m of ground and s0 of 0.02, km gives 0.1 and is passed over; m gives 100,
    // so the bar is 0.02 long and reads 100 m.
    for (int u = 1; u >= 0 && chosen < 0; --u) {
        ScaleBarUnitLength(units, s0, u, ground, t, v);
        if (v < 1)
            continue;
        if (v > units.largest) {
            // Too large a value moves up to the long unit, and the long unit itself stays, as
            // there is none above it.
            chosen = u + 1 > 1 ? 1 : u + 1;
            ScaleBarUnitLength(units, s0, chosen, ground, t, v);
            break;
        }
        // Whole and half values count as round, so 2 and 2.5 are taken and 2.3 is not. If neither
        // unit yields one, the short unit is used below with its value as it comes.
        const double fraction = v - std::trunc(v);
        if (fraction < units.tolerance || std::fabs(fraction - 0.5) < units.tolerance)
            chosen = u;
    }
    if (chosen < 0) {
        chosen = 0;
        ScaleBarUnitLength(units, s0, 0, ground, t, v);
    }
    screenLength = s0 * t;
    value = v;
    unitName = units.name[chosen];
}
