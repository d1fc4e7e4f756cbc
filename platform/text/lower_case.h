// The system's lower-case mapping of wide text (CharLower, _wcslwr): every character that has a
// lower-case form takes it, accented and non-Latin letters too ("ÄB" becomes "äb"), whatever the
// user's locale. Characters are mapped one by one; the length never changes.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::wstring LowerCase(std::wstring_view text);

} // namespace text
