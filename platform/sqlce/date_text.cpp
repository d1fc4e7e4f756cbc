/*
 * Converts between stored date texts and the provider's date records. The readers share a position
 * that moves through the text: Digits and Expect take single pieces, ReadDate and ReadTime join
 * them and check ranges, and the public parsers also demand that nothing is left over. ParseDate
 * and ParseTime both go through ParseTimestamp, with a bare time as ParseTime's second attempt.
 * The public parsers write their result only on success. The formatters do not check ranges.
 */
#include "platform/sqlce/date_text.h"

#include <cstdio>

namespace sqlce {

namespace {

// Reads exactly `digits` decimal digits at `pos`.
bool Digits(std::string_view text, size_t& pos, int digits, int& value) {
    // Checking the length first lets the loop index without a test. On failure pos stays put, but
    // value may hold part of a number.
    if (pos + static_cast<size_t>(digits) > text.size())
        return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[pos + static_cast<size_t>(i)];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += static_cast<size_t>(digits);
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// 2016 and 2000 are leap years, 1900 is not.
bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ReadDate(std::string_view text, size_t& pos, DbDate& date) {
    int year = 0, month = 0, day = 0;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day))
        return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kDays. Four unsigned digits keep the year at
    // 9999 or less, so it fits int16_t.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    if (day > kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0))
        return false;
    date = {static_cast<int16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
    return true;
}

// A time of day with an optional fraction (any number of digits, kept to nanoseconds).
bool ReadTime(std::string_view text, size_t& pos, DbTime& time, uint32_t& fraction) {
    int hour = 0, minute = 0, second = 0;
    if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute))
        return false;
    // Seconds may be missing, but a colon commits to them: "09:05" reads as 09:05:00, while
    // "09:05:" is refused.
    if (pos < text.size() && text[pos] == ':' && (++pos, !Digits(text, pos, 2, second)))
        return false;
    // "24:00" and a leap second of 60 are refused.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        // The first digit counts hundreds of millions of nanoseconds: ".25" gives 200000000 +
        // 50000000. After nine digits scale is 0, so further digits are read but add nothing and
        // the sum cannot overflow.
        uint32_t scale = 100000000;
        const size_t first = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fraction += static_cast<uint32_t>(text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        // A point with no digit after it is refused.
        if (pos == first)
            return false;
    }
    time = {static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), static_cast<uint16_t>(second)};
    return true;
}

bool AtEnd(std::string_view text, size_t pos) { return pos == text.size(); }

} // namespace

bool ParseTimestamp(std::string_view text, DbTimestamp& timestamp) {
    size_t pos = 0;
    DbDate date{};
    if (!ReadDate(text, pos, date))
        return false;
    DbTime time{0, 0, 0};
    uint32_t fraction = 0;
    // A date alone keeps the zero time set above. Otherwise exactly one separator is taken, and
    // trailing blanks or a zone suffix fail the AtEnd test.
    if (!AtEnd(text, pos)) {
        if (text[pos] != ' ' && text[pos] != 'T')
            return false;
        ++pos;
        if (!ReadTime(text, pos, time, fraction) || !AtEnd(text, pos))
            return false;
    }
    timestamp = {date.year, date.month, date.day, time.hour, time.minute, time.second, fraction};
    return true;
}

// The whole text must be valid, so "2016-03-09 25:00" gives no date either.
bool ParseDate(std::string_view text, DbDate& date) {
    DbTimestamp timestamp{};
    if (!ParseTimestamp(text, timestamp))
        return false;
    date = {timestamp.year, timestamp.month, timestamp.day};
    return true;
}

bool ParseTime(std::string_view text, DbTime& time) {
    DbTimestamp timestamp{};
    // A date alone succeeds here and gives 00:00:00. A bare time fails in ReadDate, which wants
    // four digits first, and is read below. Either way the fraction is dropped.
    if (ParseTimestamp(text, timestamp)) {
        time = {timestamp.hour, timestamp.minute, timestamp.second};
        return true;
    }
    size_t pos = 0;
    uint32_t fraction = 0;
    DbTime parsed{};
    if (!ReadTime(text, pos, parsed, fraction) || !AtEnd(text, pos))
        return false;
    time = parsed;
    return true;
}

std::string FormatDate(const DbDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", date.year, date.month, date.day);
    return buffer;
}

std::string FormatTime(const DbTime& time) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", time.hour, time.minute, time.second);
    return buffer;
}

std::string FormatTimestamp(const DbTimestamp& t) {
    char buffer[64];
    // Nanoseconds are cut to milliseconds, not rounded: 1999999 is written as ".001", and 999999
    // leaves the fraction out.
    if (t.fraction / 1000000 != 0)
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day, t.hour,
                      t.minute, t.second, t.fraction / 1000000);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                      t.minute, t.second);
    return buffer;
}

} // namespace sqlce
