/*
 * Rounds to n decimals, halves away from zero: -2.5 becomes -3 for n = 0.
 */
#include "app/coordsys/round_to_decimals.h"

#include <cmath>

double RoundToDecimals(double x, int n) {
    const double scale = std::pow(10.0, n);
    const double sign = x < 0 ? -1.0 : 1.0;
    return sign / scale * std::floor(std::fabs(x) * scale + 0.5);
}
