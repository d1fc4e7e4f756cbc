// UTC calendar time to GPS week and seconds of the week, with the leap seconds of the date.
#pragma once

#include <cstdint>

// GPS minus UTC in seconds on a UTC date: one table of every leap second since the GPS epoch
// (16 from July 2012, 17 from July 2015, 18 from January 2017).
int LeapSecondsOn(int year, int month, int day);

struct GpsTime {
    int32_t week = 0;
    double timeOfWeek = 0; // seconds, to the millisecond, in [0, 604800)
};

// The receiver's conversion: day of the year and Modified Julian Day by its month table, the
// time of week rounded to the millisecond, then the leap seconds added with a carry into the
// next week.
GpsTime UtcToGpsTime(int year, int month, int day, int hours, int minutes, int seconds, int milliseconds);
