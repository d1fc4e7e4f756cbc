// The stakeout tolerances in the unit of the Units page: what the page shows and what it hands back.
#include "app/forms/stakeout_precision_units.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundToDecimalsTest, rounds_halves_away_from_zero) {
    const struct {
        double value;
        int decimals;
        double rounded;
    } cases[] = {{0.19685, 1, 0.2},    {0.25, 1, 0.3}, {-0.25, 1, -0.3}, {0.1640419, 3, 0.164},
                 {0.3280839, 2, 0.33}, {2.5, 0, 3},    {-2.5, 0, -3},    {0.0004, 3, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.decimals), c.rounded) << c.value << " " << c.decimals;
}

// Units are 0 for metres, 1 for feet and 2 for US feet. The defaults come out as short numbers,
// while 0.05 m, or 0.1640419 ft, keeps three decimals. Values already in one kind of feet are left
// alone when the other is asked for, and shownUnit stays 2.
TEST(StakeoutValuesTest, feet_are_shown_and_metres_handed_back) {
    const struct {
        const char* label;
        StakeoutValues start;
        int unit;
        double shown[3];
        int shownUnit;
        double back[3];
    } cases[] = {
        {"defaults in feet", {}, 1, {0.2, 0.4, 0.33}, 1, {0.06096, 0.12192, 0.100584}},
        {"defaults in US feet",
         {},
         2,
         {0.2, 0.4, 0.33},
         2,
         {0.2 * 0.30480060960122, 0.4 * 0.30480060960122, 0.33 * 0.30480060960122}},
        {"0.05 m in feet", {0.05, 0.05, 0.05, 0}, 1, {0.164, 0.164, 0.164}, 1, {0.0499872, 0.0499872, 0.0499872}},
        {"metres stay metres", {0.05, 0.5, 1.23456, 0}, 0, {0.05, 0.5, 1.235}, 0, {0.05, 0.5, 1.235}},
        {"feet shown in metres", {0.2, 0.4, 0.33, 1}, 0, {0.061, 0.122, 0.101}, 0, {0.061, 0.122, 0.101}},
        {"feet already shown stay",
         {0.2, 0.4, 0.33, 2},
         1,
         {0.2, 0.4, 0.33},
         2,
         {0.2 * 0.30480060960122, 0.4 * 0.30480060960122, 0.33 * 0.30480060960122}},
    };
    for (const auto& c : cases) {
        StakeoutValues v = c.start;
        ShowStakeoutValuesIn(v, c.unit);
        EXPECT_NEAR(v.horizontal, c.shown[0], 1e-12) << c.label;
        EXPECT_NEAR(v.vertical, c.shown[1], 1e-12) << c.label;
        EXPECT_NEAR(v.tolerance, c.shown[2], 1e-12) << c.label;
        EXPECT_EQ(v.shownUnit, c.shownUnit) << c.label;
        // Converts by shownUnit, not by the unit asked for, and starts from the rounded numbers:
        // 0.2 ft gives back 0.06096 m.
        StakeoutValuesToMetres(v);
        EXPECT_NEAR(v.horizontal, c.back[0], 1e-12) << c.label;
        EXPECT_NEAR(v.vertical, c.back[1], 1e-12) << c.label;
        EXPECT_NEAR(v.tolerance, c.back[2], 1e-12) << c.label;
        // The unit is reset with the values, so the two agree again.
        EXPECT_EQ(v.shownUnit, 0) << c.label;
    }
}

} // namespace
