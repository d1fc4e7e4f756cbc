// The bytes behind a pair's Charset clause. MapInfo names the Windows code pages ("WindowsLatin1"
// is 1252, "WindowsCyrillic" 1251, ...); "Neutral" says nothing, and a Neutral pair whose text is
// valid UTF-8 (what GDAL writes) is read as UTF-8, any other in the ANSI code page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class MifCharset {
public:
    // The code page of a Charset name, or 0 for "Neutral", a missing clause and names of code
    // pages we cannot decode.
    static unsigned CodePageOf(std::string_view charset);
    // The Charset that names the bytes of `codePage` ("Neutral" when MapInfo has no name for it).
    static const char* NameOf(unsigned codePage);
    // True when the bytes of the file at `path` (ANSI device path) are valid UTF-8.
    static bool IsUtf8File(const char* path);

    // What a new pair is written in: the ANSI code page, under its name.
    static MifCharset OfNewPairs();

    // The code page of a pair with this Charset, whose text is UTF-8 or not.
    MifCharset() = default;
    MifCharset(std::string_view charset, bool utf8Text);
    unsigned GetCodePage() const { return codePage_; }

    std::wstring Decode(std::string_view bytes) const;
    std::string Encode(std::wstring_view wide) const;

private:
    unsigned codePage_ = 0; // 0: the ANSI code page
};
