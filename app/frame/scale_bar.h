// Choosing the length of the scale bar and of the close-range ring: a screen length between
// 1.25 cm and 2 cm whose ground length is a round number in the display distance unit or in its
// long unit.
#pragma once

#include <string>

struct ScaleBarUnits {
    // Entry 0 the short display unit (m or ft), entry 1 the long one (km or mi).
    double metresPerUnit[2] = {1, 1000};
    std::wstring name[2] = {L"m", L"km"};
    double shortest = 0.0125; // metres of screen
    double longest = 0.02;
    double tolerance = 1e-6;
    double largest = 999.9999;
};

// The reference screen length, 2 cm.
inline constexpr double kScaleBarReference = 0.02;

// Metres of ground under the reference screen length at `scale` (screen over ground); 1 / scale
// is nudged to the round denominator first (4999.9999 becomes 5000).
double ScaleBarGroundLength(double scale);
// Brings t x s0 between the shortest and the longest screen length by factors 2.5 and 0.2.
void FitScaleBarFactor(const ScaleBarUnits& units, double s0, double& t);
// The factor t of unit `u` and the value of the ground length `ground` in it.
void ScaleBarUnitLength(const ScaleBarUnits& units, double s0, int u, double ground, double& t, double& value);
// The screen length (metres), its value and its unit's name for a ground length under s0.
void ChooseScaleBarLength(const ScaleBarUnits& units, double ground, double s0, double& screenLength, double& value,
                          std::wstring& unitName);
