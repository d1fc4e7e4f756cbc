// The sine and cosine of an angle a small step past one whose sine and cosine are known, by the
// angle-sum rules and short series of the step: for the conformal-to-geodetic latitude step of
// the oblique Mercator inverses (at most 0.0034 rad), where a sine-cosine pair of the result would
// cost more than the rest of the latitude.
#pragma once

namespace krav {

// sin(a + d) and cos(a + d) from s = sin a, c = cos a, |d| <= 0.01: the series stop past d^7
// and d^6, whose next terms (d^9 / 9!, d^8 / 8!) are below 3e-21.
inline void SinCosPastSmallStep(double s, double c, double d, double& sOut, double& cOut) {
    const double d2 = d * d;
    const double sinD = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0)));
    const double cosD = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
    sOut = s * cosD + c * sinD;
    cOut = c * cosD - s * sinD;
}

} // namespace krav
