// The system locale as the language-module lookup needs it: the platform's locale id and the English
// name of its language (LOCALE_SENGLANGUAGE), taken from the POSIX locale (LC_ALL, LC_MESSAGES,
// LANG in that order) through one table. Chinese carries the script in the name ("Chinese
// (Traditional)" for 1028, "Chinese (Simplified)" for 2052), as the platform reports it.
#pragma once

#include <string>

namespace ui {

struct LocaleInfo {
    int lcid = 1033;
    std::wstring englishLanguage = L"English";
};

// The entry of a POSIX locale name ("de_DE.UTF-8", "zh_TW", "fr"); language and territory match
// first, then the language alone; "C", "POSIX", empty or unknown names give English (1033).
LocaleInfo LocaleFromPosixName(const std::string& posixName);
// The entry of the process's POSIX locale environment.
LocaleInfo SystemLocale();

// The user locale's measurement system as the platform reports it (LOCALE_IMEASURE): "0" metric,
// "1" U.S. Read from LC_MEASUREMENT of the process's environment (glibc's 1 metric, 2 U.S.); a locale
// that cannot be loaded counts as metric.
std::wstring MeasurementSystem();

} // namespace ui
