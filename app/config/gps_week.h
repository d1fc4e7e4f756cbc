// Calendar date and time (UTC, no leap seconds) to GPS week and time of week, counted from the start
// of 6 January 1980. Valid for the years 1980 to 2099 (every fourth year a leap year).
#pragma once

// `week` is floored, so a moment before the epoch has a negative week and a time of week in
// [0, 604800) as for any other moment; `secondsOfWeek` includes the fraction of `seconds`.
void GpsWeekFromDate(int year, int month, int day, int hour, int minute, double seconds, int& week,
                     double& secondsOfWeek);
