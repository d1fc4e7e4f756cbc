// printf-style formatting with the results of the platform's C runtime, in the C locale whatever the user's locale.
//
// Conversions follow the platform's rules, which differ from glibc's:
// - in a wide format %s and %c take wide arguments and %S and %C narrow ones; in a narrow format the reverse.
//   %ls/%lc (or %ws/%wc) are always wide and %hs/%hc always narrow, so "%ls" means the same on both sides.
//   A narrow argument in a wide format (and a wide one in a narrow format) is converted through the ANSI code page.
// - %e, %f, %g (and %E, %G) use at most 17 significant digits of the value, pad further digits with zeros, and
//   round the last digit shown half away from zero ("%.2f" of 0.125 is "0.13", "%.0f" of 2.5 is "3").
//   The exponent has a sign and at least two digits ("%.15G" of 1e20 is "1E+20", "%g" of 1e6 is "1e+06").
//   An infinity prints as "inf" and a NaN as "nan" ("INF"/"NAN" for the upper-case conversions).
// - the length modifiers I64, I32 and I are accepted beside hh, h, l, ll, j, z, t and L (L reads a long double).
// - %n writes nothing and stores nothing; an unknown conversion is copied as it stands.
// Widths and precisions count characters of the result; '*' takes an int argument (a negative width left-aligns).
#pragma once

#include <cstdarg>
#include <string>

namespace text {

// Formats wide text; see above for the conversions.
std::wstring Format(const wchar_t* format, ...);
std::wstring FormatV(const wchar_t* format, va_list args);

// Formats 8-bit text (ANSI files, receiver commands) with the same rules.
std::string Format(const char* format, ...);
std::string FormatV(const char* format, va_list args);

} // namespace text
