// Wide text <-> UTF-8, the encoding of host paths, GPX and XML.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Converts wide text (UTF-32 on Linux) to UTF-8; a value that is no Unicode scalar becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// Converts UTF-8 to wide text; each malformed sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
// The same into `out`, which it replaces; its capacity is kept, so a reused buffer allocates no
// more once it has grown.
void Utf8ToWide(std::string_view utf8, std::wstring& out);

} // namespace text
