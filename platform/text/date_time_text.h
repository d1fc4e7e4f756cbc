// The C runtime's "%x", "%X" and "%c" as the program shows dates and times: in the user's locale (LC_TIME of the
// environment) the locale's short date, its time, and the two joined by a space; in the C or POSIX locale the
// platform runtime's own forms, "12/31/24", "23:59:59" and "12/31/24 23:59:59" (not glibc's "%c" of the C locale,
// "Tue Dec 31 23:59:59 2024").
#pragma once

#include <string>

namespace text {

struct DateTimeParts {
    int year = 1900;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// `conversion` is 'x', 'X' or 'c'; any other gives an empty text.
std::wstring FormatLocaleDateTime(wchar_t conversion, const DateTimeParts& parts);

// The same in the C locale whatever the user's, for tests and for files that must not vary.
std::wstring FormatCDateTime(wchar_t conversion, const DateTimeParts& parts);

} // namespace text
