// Dates and times as the provider keeps them in SQLite: ISO texts, zero-padded, which SQLite's own
// date functions read ("2016-03-09", "09:05:00", "2016-03-09 09:05:00", a "T" accepted between
// date and time and a fraction after the seconds). A text that is no such date reads as NULL.
#pragma once

#include <string>
#include <string_view>

#include "platform/sqlce/sqlce_types.h"

namespace sqlce {

// Parsers of a stored text: false (the value is NULL) for anything but a valid calendar date and
// time of day. A timestamp text gives its date to ParseDate and its time to ParseTime; a date
// alone gives a timestamp at midnight.
bool ParseDate(std::string_view text, DbDate& date);
bool ParseTime(std::string_view text, DbTime& time);
bool ParseTimestamp(std::string_view text, DbTimestamp& timestamp);

// The stored texts of the three records ("2016-03-09", "09:05:00", "2016-03-09 09:05:00", and
// ".fff" milliseconds when the fraction has any).
std::string FormatDate(const DbDate& date);
std::string FormatTime(const DbTime& time);
std::string FormatTimestamp(const DbTimestamp& timestamp);

} // namespace sqlce
