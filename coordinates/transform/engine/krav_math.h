// Numeric constants of the library, written exactly as the reference arithmetic has them: the
// degree factors are the rounded decimals the system has always used, not pi/180 to full
// precision, so results agree with the system's to the last digit.
#pragma once

namespace krav {

inline constexpr double kDegToRad = 0.0174532925199433;
inline constexpr double kRadToDeg = 57.2957795130823;
// Radians per arc-second divided by pi (1 / 648000).
inline constexpr double kArcSecondOverPi = 1.5432098765432098e-06;
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kHalfPi = 1.5707963267948966;

// pi computed as 4 atan(1) and the arc-second factor, once per process (the system computes them
// at load; the values equal the literals, but keep their origin visible).
double Pi();
double ArcSecondToRadian();

} // namespace krav
