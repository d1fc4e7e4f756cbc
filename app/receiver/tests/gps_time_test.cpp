/*
 * Checks the leap second count for a date and the conversion of UTC into GPS week and time of
 * week. The two belong together: the conversion adds the count for its date, which can push a time
 * into the next week.
 */
#include "app/receiver/gps_time.h"

#include <gtest/gtest.h>

namespace {

// Several rows stand on either side of a step, such as 15 on 2012-06-30 and 16 the day after. The
// count starts at 0 on 1980-01-06, the GPS epoch.
TEST(LeapSecondsOn, counts_every_leap_second_by_date) {
    const struct {
        int year, month, day, leap;
    } cases[] = {
        {1980, 1, 6, 0},    {1981, 7, 1, 1},   {2006, 1, 1, 14},   {2012, 6, 30, 15},
        {2012, 7, 1, 16},   {2015, 6, 30, 16}, {2015, 7, 1, 17},   {2015, 12, 31, 17},
        {2016, 12, 31, 17}, {2017, 1, 1, 18},  {2026, 12, 15, 18},
    };
    for (const auto& k : cases)
        EXPECT_EQ(LeapSecondsOn(k.year, k.month, k.day), k.leap) << k.year << "-" << k.month << "-" << k.day;
}

TEST(UtcToGpsTime, gives_week_and_time_of_week_with_leap_seconds) {
    // Values checked against GPS week arithmetic: 2015-06-30 is day 2 of week 1851.
    const struct {
        int y, mo, d, h, mi, s, ms;
        int week;
        // Written as days since Sunday, time of day and leap seconds: the first row is 172800 +
        // 43200 + 16 = 216016.
        double tow;
    } cases[] = {
        {2015, 6, 30, 12, 0, 0, 0, 1851, 2 * 86400 + 12 * 3600 + 16},
        {2015, 12, 31, 0, 0, 0, 0, 1877, 4 * 86400 + 17},
        {2020, 1, 1, 0, 0, 0, 0, 2086, 3 * 86400 + 18},
        {2024, 3, 2, 10, 30, 15, 70, 2303, 6 * 86400 + 10 * 3600 + 30 * 60 + 15.07 + 18},
        // Saturday 23:59:50 UTC plus 18 leap seconds carries into the next week.
        {2024, 3, 2, 23, 59, 50, 0, 2304, 8},
    };
    for (const auto& k : cases) {
        const GpsTime t = UtcToGpsTime(k.y, k.mo, k.d, k.h, k.mi, k.s, k.ms);
        EXPECT_EQ(t.week, k.week) << k.y << "-" << k.mo << "-" << k.d;
        EXPECT_NEAR(t.timeOfWeek, k.tow, 1e-6) << k.y << "-" << k.mo << "-" << k.d;
        EXPECT_GE(t.timeOfWeek, 0.0);
        // The upper bound is exclusive. In the last row 604790 + 18 = 604808 passes the week's
        // 604800 seconds, leaving 8 in week 2304.
        EXPECT_LT(t.timeOfWeek, 604800.0);
    }
}

} // namespace
