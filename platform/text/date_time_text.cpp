/*
 * Writes a date or time either in the fixed forms of the C locale or in those of the user's
 * locale. FormatLocaleDateTime chooses between them: a user locale that is absent or is C or POSIX
 * gets the fixed forms, and another goes through strftime_l.
 */
#include "platform/text/date_time_text.h"

#include "platform/text/format.h"
#include "platform/text/utf8.h"

#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace text {

namespace {

std::wstring RuntimeForm(wchar_t conversion, const DateTimeParts& p) {
    // The remainder of a negative year is negative, so 100 is added and the remainder taken again:
    // 2024 gives 24 and -5 gives 95.
    const std::wstring date = Format(L"%02d/%02d/%02d", p.month, p.day, ((p.year % 100) + 100) % 100);
    const std::wstring time = Format(L"%02d:%02d:%02d", p.hour, p.minute, p.second);
    switch (conversion) {
    case L'x':
        return date;
    case L'X':
        return time;
    case L'c':
        return date + L" " + time;
    default:
        return {};
    }
}

// The user's LC_TIME, made once; null when the environment names a locale that is not installed.
locale_t UserTimeLocale() {
    static const locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    return user;
}

bool IsCLocale(locale_t locale) {
    // A locale that could not be created counts as C, which keeps a null locale away from
    // nl_langinfo_l and strftime_l.
    if (locale == static_cast<locale_t>(0))
        return true;
    const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale);
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

std::wstring LocaleForm(locale_t locale, wchar_t conversion, const DateTimeParts& p) {
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_isdst = -1;
    // Works on a copy because timegm normalizes the fields it is given. It reads them as UTC, so
    // no time zone shifts the day.
    std::tm probe = tm;
    timegm(&probe); // the weekday and day of the year, for locales whose forms show them
    tm.tm_wday = probe.tm_wday;
    tm.tm_yday = probe.tm_yday;
    const char* format = conversion == L'x' ? "%x" : conversion == L'X' ? "%X" : "%x %X";
    char buffer[256];
    const size_t n = strftime_l(buffer, sizeof buffer, format, &tm, locale);
    return Utf8ToWide(std::string(buffer, n));
}

} // namespace

std::wstring FormatCDateTime(wchar_t conversion, const DateTimeParts& parts) {
    return RuntimeForm(conversion, parts);
}

std::wstring FormatLocaleDateTime(wchar_t conversion, const DateTimeParts& parts) {
    // Refused here because LocaleForm treats whatever is not x or X as c.
    if (conversion != L'x' && conversion != L'X' && conversion != L'c')
        return {};
    const locale_t user = UserTimeLocale();
    if (IsCLocale(user))
        return RuntimeForm(conversion, parts);
    return LocaleForm(user, conversion, parts);
}

} // namespace text
