// Wide text <-> UTF-16LE bytes, the encoding of the wide text files and of the records that hold wide text.
//
// Wide text is UTF-32 on Linux; a character above U+FFFF takes a surrogate pair in UTF-16. An unpaired surrogate
// in the bytes is kept as that code unit in the wide text (and written back the same), so bytes -> wide -> bytes
// is exact for any even number of bytes, as it was where wide text was UTF-16 in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Wide -> UTF-16LE bytes, no byte-order mark; a value above U+10FFFF becomes U+FFFD.
std::string WideToUtf16Le(std::wstring_view wide);

// UTF-16LE bytes -> wide. A surrogate pair becomes one character; a final odd byte becomes U+FFFD.
// No byte-order mark is skipped: the caller strips it where the format has one.
std::wstring Utf16LeToWide(std::string_view bytes);

// The number of UTF-16 code units `wide` takes: the unit in which the system's wide-character limits count.
std::size_t Utf16Length(std::wstring_view wide);

} // namespace text
