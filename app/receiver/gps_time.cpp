/*
 * Turns a UTC date and time into a GPS week and time of week. UtcToGpsTime counts days by calendar
 * arithmetic and takes the GPS-UTC offset for the same date from LeapSecondsOn.
 */
#include "app/receiver/gps_time.h"

namespace {

struct LeapSecond {
    int year, month, day; // first UTC day with the new count
    int count;
};

// GPS - UTC since 6 January 1980, as announced by the IERS.
constexpr LeapSecond kLeapSeconds[] = {
    {1981, 7, 1, 1},  {1982, 7, 1, 2},  {1983, 7, 1, 3},  {1985, 7, 1, 4},  {1988, 1, 1, 5},  {1990, 1, 1, 6},
    {1991, 1, 1, 7},  {1992, 7, 1, 8},  {1993, 7, 1, 9},  {1994, 7, 1, 10}, {1996, 1, 1, 11}, {1997, 7, 1, 12},
    {1999, 1, 1, 13}, {2006, 1, 1, 14}, {2009, 1, 1, 15}, {2012, 7, 1, 16}, {2015, 7, 1, 17}, {2017, 1, 1, 18},
};

constexpr int kCumulative[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

bool IsLeapYear(int year) {
    return year == 2000 || (year % 4 == 0 && year % 100 != 0);
}

} // namespace

int LeapSecondsOn(int year, int month, int day) {
    const long date = year * 10000L + month * 100L + day;
    int count = 0;
    // Entries must stay in ascending order, since the last one not after the date wins: 31
    // December 2016 gives 17, 1 January 2017 gives 18, and dates before July 1981 give 0.
    for (const LeapSecond& leap : kLeapSeconds)
        if (date >= leap.year * 10000L + leap.month * 100L + leap.day)
            count = leap.count;
    return count;
}

GpsTime UtcToGpsTime(int year, int month, int day, int hours, int minutes, int seconds, int milliseconds) {
    // A month outside 1-12 comes from a damaged sentence: read it as January rather than beyond the table.
    const int monthIndex = month >= 1 && month <= 12 ? month - 1 : 0;
    const int dayOfYear = kCumulative[IsLeapYear(year) ? 1 : 0][monthIndex] + day;
    // For 6 January 1980 this is 27759 + 1095 + 6 + 15384 = 44244, the value subtracted below, so
    // d is 0.
    const long mjd = (year - 1901L) / 4 * 1461 + ((year - 1L) % 4) * 365 + dayOfYear + 15384;
    const double fraction = ((hours * 60.0 + minutes) * 60.0 + seconds + milliseconds / 1000.0) / 86400.0;
    const long d = mjd - 44244;
    GpsTime t;
    t.week = static_cast<int32_t>(d / 7);
    double tow = (d - 7.0 * t.week + fraction) * 86400.0;
    tow = static_cast<double>(static_cast<long long>(tow * 1000.0 + 0.5)) * 0.001;
    tow += LeapSecondsOn(year, month, day);
    // Saturday 23:59:50 UTC in 2020 is 604790 s; 18 leap seconds make 604808, hence 8 s of the
    // next week.
    if (tow >= 604800.0) {
        t.week += 1;
        tow -= 604800.0;
    }
    t.timeOfWeek = tow;
    return t;
}
