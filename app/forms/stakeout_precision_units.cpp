/*
 * Converts the three stakeout values in place between metres and feet. The shownUnit field records
 * what they are in at the moment, so a repeated call does not scale them twice.
 */
#include "app/forms/stakeout_precision_units.h"

#include <cmath>

namespace {

// Both tables are indexed by the unit code, with 1 for metres at index 0.
constexpr double kMetresPerFoot[] = {1, 0.3048, 0.30480060960122};
constexpr double kFeetPerMetre[] = {1, 3.280839895013123, 3.2808333333333244};

bool IsFeet(int unit) {
    return unit == 1 || unit == 2;
}

bool Near(double value, double target) {
    return std::fabs(value - target) <= 0.0001;
}

} // namespace

void StakeoutValuesToMetres(StakeoutValues& v) {
    if (!IsFeet(v.shownUnit))
        return;
    const double factor = kMetresPerFoot[v.shownUnit];
    v.horizontal *= factor;
    v.vertical *= factor;
    v.tolerance *= factor;
    v.shownUnit = 0;
}

void ShowStakeoutValuesIn(StakeoutValues& v, int linearUnit) {
    if (!IsFeet(linearUnit)) {
        StakeoutValuesToMetres(v);
    } else if (v.shownUnit == 0) {
        // Has to be tested before scaling, while the values are metres. If all three are defaults,
        // 0.06 m becomes 0.19685 ft and then 0.2; otherwise just the 3 decimals below apply, so
        // 0.05 m shows as 0.164 ft.
        const bool defaults = Near(v.horizontal, 0.06) && Near(v.vertical, 0.12) && Near(v.tolerance, 0.1);
        const double factor = kFeetPerMetre[linearUnit];
        v.horizontal *= factor;
        v.vertical *= factor;
        v.tolerance *= factor;
        if (defaults) {
            v.horizontal = RoundToDecimals(v.horizontal, 1);
            v.vertical = RoundToDecimals(v.vertical, 1);
            v.tolerance = RoundToDecimals(v.tolerance, 2);
        }
        v.shownUnit = linearUnit;
    }
    v.horizontal = RoundToDecimals(v.horizontal, 3);
    v.vertical = RoundToDecimals(v.vertical, 3);
    v.tolerance = RoundToDecimals(v.tolerance, 3);
}
