// The units of the stakeout tolerances page: the three values are kept in metres, shown in the
// linear unit the Units page holds at the moment the page is shown, and handed back in metres.
#pragma once

#include "app/coordsys/round_to_decimals.h"

struct StakeoutValues {
    double horizontal = 0.06;
    double vertical = 0.12;
    double tolerance = 0.1;
    int shownUnit = 0; // 0 metres, 1 international feet, 2 US survey feet
};

// On showing the page in `linearUnit` (0 kilometres/metres, 1 miles/feet, 2 miles/US feet): metres
// converted to feet (the defaults to 0.2, 0.4 and 0.33 ft), feet back to metres, values already in
// feet left as they are; then every value rounded to 3 decimals.
void ShowStakeoutValuesIn(StakeoutValues& values, int linearUnit);
// On leaving the page: values shown in feet back to metres.
void StakeoutValuesToMetres(StakeoutValues& values);
