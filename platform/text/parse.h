// Number parsing with the results of the platform's C runtime, in the C locale whatever the user's locale.
//
// Each function has a narrow and a wide form (strtod/wcstod, atof/_wtof, strtol/wcstol, atoi/_wtoi, atol/_wtol).
// All skip leading blanks (space, tab, line feed, vertical tab, form feed, carriage return), read as much of the
// text as forms a number and ignore the rest; a text with no number gives 0 and, where an end is returned, the
// end is the start of the text. The platform's long has 32 bits, and these functions keep that range.
#pragma once

#include <cstdint>

namespace text {

// strtod / wcstod: [blanks][sign][digits][.digits][{e|E|d|D}[sign]digits], at least one digit in the mantissa.
// The exponent marker may be d or D, as in Fortran output; an exponent marker without digits is not read.
// No "inf", "nan" or hexadecimal forms. On overflow gives +-HUGE_VAL, on underflow 0 or a subnormal, and sets
// errno to ERANGE. *end (when given) points after the last character read.
double StrToD(const char* text, const char** end = nullptr);
double StrToD(const wchar_t* text, const wchar_t** end = nullptr);

// atof / _wtof: StrToD without the end.
double Atof(const char* text);
double Atof(const wchar_t* text);

// strtol / wcstol with a 32-bit long: [blanks][sign][0x][digits] in `base` (2 to 36; 0 reads "0x" as hexadecimal,
// a leading 0 as octal, else decimal; 16 accepts an optional "0x"). Beyond the range gives INT32_MAX or INT32_MIN
// and sets errno to ERANGE; the end still goes past every digit. Without a digit (also after a "0x" with no
// hexadecimal digit) gives 0 and the end is the start of the text. An unsupported base gives 0.
std::int32_t StrToL(const char* text, const char** end, int base);
std::int32_t StrToL(const wchar_t* text, const wchar_t** end, int base);

// atol / _wtol and atoi / _wtoi: StrToL in base 10 without the end, so an overflow gives INT32_MAX or INT32_MIN.
std::int32_t Atol(const char* text);
std::int32_t Atol(const wchar_t* text);
int Atoi(const char* text);
int Atoi(const wchar_t* text);

} // namespace text
