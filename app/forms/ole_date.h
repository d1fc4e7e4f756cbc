// The OLE automation date: days since midnight of 30 December 1899 as a double, the fraction the
// time of day. Before that day the integer part counts the days back while the fraction still runs
// forward from midnight (-1.25 is 29 December 1899, 06:00). Dates from 1 January 100 to
// 31 December 9999, times to the second (rounded to the nearest).
#pragma once

struct OleDateParts {
    int year = 1899;
    int month = 12; // 1 to 12
    int day = 30;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// False for a date or time outside the calendar (31 April, 24:00) or the range.
bool OleDateFromParts(const OleDateParts& parts, double& date);
// False for NaN or a value outside the range.
bool OleDateToParts(double date, OleDateParts& parts);
