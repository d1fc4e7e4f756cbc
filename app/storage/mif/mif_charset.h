// The "Charset" of a MIF header: which code page a pair's texts are in. A named charset is its
// code page; "Neutral" (and a name we do not know) says nothing, and GDAL writes UTF-8 under it, so
// such a text is read as UTF-8 when it is valid UTF-8 and as ANSI otherwise, and written as UTF-8.
#pragma once

#include <string>
#include <string_view>

// The code page of a charset name (compared ignoring case); 0 for "Neutral" and unknown names.
unsigned MifCharsetCodePage(const std::string& charset);
// The charset name of a code page; "Neutral" for one without a name.
std::string MifCharsetName(unsigned codePage);

// A text of a pair whose charset has that code page (0: Neutral).
std::wstring MifDecode(unsigned codePage, std::string_view bytes);
std::string MifEncode(unsigned codePage, std::wstring_view text);
