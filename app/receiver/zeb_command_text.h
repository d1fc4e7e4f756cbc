// Building the text of the receiver's commands: C-locale formatting with the closing CR LF, port
// letters, positions as degrees and minutes, and the check of the texts that go into a field.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace zeb {

// Formats in the C locale (the user's locale must not turn "1.50" into "1,50"); at most 1021 characters.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats a command in the C locale into at most 1021 characters and appends CR LF.
std::string CommandText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The letter of a port index (0 A .. 5 F, 7 H, 9 M, 10 O, 15 T, 16 U); "A" for an index that the
// operation does not take.
const char* PortLetter(int index, std::initializer_list<int> accepted);

// "ddmm.mmmmmmm,N" and "dddmm.mmmmmmm,E": degrees, minutes rounded to seven decimals, hemisphere.
// Minutes that round to 60 carry into the degrees.
std::string LatitudeField(double degrees);
std::string LongitudeField(double degrees);

// A text for one field of a comma-separated command: converted to ANSI and cut to `maxBytes`.
// A comma, "*", "$", CR, LF or NUL would end the field or start another command, so such a text
// is refused: false, with a reason that names the field by `label` but never shows the value.
bool CommandField(const std::wstring& value, std::size_t maxBytes, const wchar_t* label, std::string& out,
                  std::wstring& reason);
// The same for a text that is already ANSI.
bool CommandField(const std::string& value, std::size_t maxBytes, const wchar_t* label, std::string& out,
                  std::wstring& reason);

} // namespace zeb
