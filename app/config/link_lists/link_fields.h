// Pieces the link-list readers and writers share: fields cut to their width, the C library's
// leading-integer rule without its overflow, lines of a bounded length, and the secret columns,
// kept protected with the user's data protection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace linklists {

// Copies at most width - 1 bytes of `text` (up to its first zero byte) into the field.
void SetField(char* field, size_t width, std::string_view text);
template <size_t N> void SetField(char (&field)[N], std::string_view text) { SetField(field, N, text); }

// The leading decimal integer as atoi reads it (blanks, a sign, digits), held to the int32 range.
int32_t LeadingInteger(std::string_view text);

// The line starting at `pos`: through its LF, or `limit` bytes, or to the end; `pos` moves past it.
std::string_view NextLine(std::string_view bytes, size_t& pos, size_t limit);

// The column text of a secret: its protected form (no ";", CR or LF), or empty for an empty value.
// False when the value cannot be protected (no key can be had): nothing may be written then.
bool ProtectColumn(std::string_view plain, const std::wstring& context, std::string& column);

// The plain value of a secret column: a protected text unprotects, and gives an empty value when it
// does not (another user's key, damage); any other text was written in the clear by an earlier
// version and stands as it is.
std::string UnprotectColumn(std::string_view column, const std::wstring& context);

} // namespace linklists
