// The sine and cosine of an angle a small step past one whose sine and cosine are known, by the
// angle-sum rules and short series of the step: for the latitude steps of the Krüger series and of
// the oblique Mercator inverses (at most 0.0034 rad), where a sine-cosine pair of the result would
// cost more than the rest of the latitude.
#pragma once

namespace krav {

// sin(a + d) and cos(a + d) from s = sin a, c = cos a, |d| <= 0.01: the series stop past d^7
// and d^6, whose next terms (d^9 / 9!, d^8 / 8!) are below 3e-21.
// The coefficients are products: a division by a constant costs far more than a multiplication,
// and this sits on every point's path.
[[gnu::always_inline]] inline void SinCosPastSmallStep(double s, double c, double d, double& sOut, double& cOut) {
    constexpr double kHalf = 1.0 / 2.0, kSixth = 1.0 / 6.0, kTwelfth = 1.0 / 12.0, kTwentieth = 1.0 / 20.0,
                     kThirtieth = 1.0 / 30.0, kFortySecond = 1.0 / 42.0;
    const double d2 = d * d;
    const double sinD = d * (1.0 - d2 * kSixth * (1.0 - d2 * kTwentieth * (1.0 - d2 * kFortySecond)));
    const double cosD = 1.0 - d2 * kHalf * (1.0 - d2 * kTwelfth * (1.0 - d2 * kThirtieth));
    sOut = s * cosD + c * sinD;
    cOut = c * cosD - s * sinD;
}

} // namespace krav
