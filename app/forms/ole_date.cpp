/*
 * Converts between calendar parts and the OLE date number, by way of whole day counts relative to
 * 1 January 1970. Both directions check the range and leave the output untouched when they return
 * false.
 */
#include "app/forms/ole_date.h"

#include <cmath>

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
long long DaysFromCivil(long long y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last. 30
    // December is then day 275 + 29 = 304 of a year starting on 1 March.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    // The subtraction makes the division round down for negative day counts too, so the day within
    // the era is never negative.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The month must be 1 to 12, since it indexes the table; OleDateFromParts tests it before calling.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The two limits below are computed from this value, so it has to stay defined ahead of them.
const long long kEpoch = DaysFromCivil(1899, 12, 30);
const long long kFirstDay = DaysFromCivil(100, 1, 1) - kEpoch; // -657434
const long long kLastDay = DaysFromCivil(9999, 12, 31) - kEpoch; // 2958465

} // namespace

bool OleDateFromParts(const OleDateParts& p, double& date) {
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59)
        return false;
    const double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) - kEpoch);
    const double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    // Before the epoch the time is subtracted: 29 December 1899, 06:00 has days -1 and time 0.25,
    // giving -1.25.
    date = days >= 0 ? days + time : days - time;
    return true;
}

bool OleDateToParts(double date, OleDateParts& parts) {
    // The negated test also rejects NaN and keeps the cast below in range. The extra day at each
    // end admits times on the first and last day.
    if (!(date > static_cast<double>(kFirstDay) - 1.0 && date < static_cast<double>(kLastDay) + 1.0))
        return false;
    // Truncation goes towards zero, so -1.25 splits into day -1 and 0.25, or 21600 seconds, which
    // is 06:00.
    long long days = static_cast<long long>(std::trunc(date));
    long long seconds = std::llround(std::fabs(date - static_cast<double>(days)) * 86400.0);
    if (seconds >= 86400) {
        // The time rounds to the next midnight: later in time, whichever side of the epoch.
        seconds -= 86400;
        days += 1;
    }
    // Rounding can step past the last day: 2958465.999999 becomes day 2958466 and is refused.
    if (days < kFirstDay || days > kLastDay)
        return false;
    OleDateParts p;
    CivilFromDays(days + kEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    parts = p;
    return true;
}
