#include "app/config/gps_week.h"

void GpsWeekFromDate(int year, int month, int day, int hour, int minute, double seconds, int& week,
                     double& secondsOfWeek) {
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = day;
    for (int m = 1; m < month && m <= 12; ++m)
        days += kMonthDays[m - 1] + (m == 2 && year % 4 == 0 ? 1 : 0);
    for (int y = 1980; y < year; ++y)
        days += y % 4 == 0 ? 366 : 365;
    // Day 6 of 1980 is day 0 of week 0. Floored, so the first five days of 1980 fall in week -1.
    days -= 6;
    week = days >= 0 ? days / 7 : -((-days + 6) / 7);
    secondsOfWeek = (((days - 7.0 * week) * 24 + hour) * 60 + minute) * 60 + seconds;
}
