// scanf-style reading with the platform's argument rules, in the C locale whatever the user's locale.
//
// In a wide format %s, %c and %[ store wide characters and %S and %C narrow ones; in a narrow format the reverse.
// %ls/%lc/%l[ (or %w..) always store wide and %hs/%hc/%h[ always narrow. The length modifiers I64 (long long) and
// I32 (int) are accepted. Other conversions are those of the C library; note that "%lf" also reads "inf", "nan"
// and hexadecimal numbers, which the platform did not.
#pragma once

namespace text {

// Reads `input` by `format` into the pointed-to arguments; returns the number of fields stored, or -1 (EOF) when
// the input ends before the first conversion.
int Scan(const wchar_t* input, const wchar_t* format, ...);
int Scan(const char* input, const char* format, ...);

} // namespace text
