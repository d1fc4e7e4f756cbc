// The latest shot of the laser rangefinder, and the two readings the offset pages take from it.
#pragma once

struct TruPulseData {
    // Mode index of the shot's two-letter code: 0 "NA" (also unknown or missing), 1 "HV" (horizontal
    // distance and azimuth), 2 "ML", 3 "HT", 4 "DA".
    int mode = 0;
    // Up to four measured values, each with its unit index: 0 "N" (none or unknown), 1 "F" feet,
    // 2 "Y" yards, 3 "M" metres, 4 "I", 5 "C", 6 "D" degrees, 7 "G".
    struct Pair {
        double value = 0.0;
        int unit = 0;
    } pairs[4] = {};
};

// The horizontal distance of an HV shot in metres (pair 1 in feet, yards or metres). False, with
// `metres` unchanged, for any other shot or unit, so that a caller can tell "no shot" from a distance of 0.
bool GetRangefinderHorizontalDistance(const TruPulseData& shot, double& metres);
// The azimuth of an HV shot in degrees (pair 2 in degrees). False, with `degrees` unchanged, otherwise.
bool GetRangefinderAzimuth(const TruPulseData& shot, double& degrees);
