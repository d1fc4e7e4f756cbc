/*
 * Checks the UTF-16LE conversions in both directions, the count of code units and the replacement
 * of values beyond Unicode. The byte strings carry the s suffix because they contain zero bytes,
 * at which a plain C string would end.
 */
#include "platform/text/utf16.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

struct Utf16Case {
    const char* name;
    std::string bytes;
    std::wstring wide;
};

TEST(Utf16Le, decodes_pairs_and_keeps_unpaired_surrogates) {
    const Utf16Case cases[] = {
        {"ascii", "A\0b\0"s, L"Ab"},
        {"latin and euro", "\xE9\0\xAC\x20"s, L"\u00E9\u20AC"},
        {"surrogate pair", "\x3D\xD8\x00\xDE"s, L"\U0001F600"},
        {"lone high",
         "\x3D\xD8"
         "A\0"s,
         std::wstring{static_cast<wchar_t>(0xD83D), L'A'}},
        {"lone low", "\x00\xDE"s, std::wstring{static_cast<wchar_t>(0xDE00)}},
        {"odd final byte", "A\0B"s, L"A\uFFFD"},
        {"byte-order mark kept",
         "\xFF\xFE"
         "A\0"s,
         L"\uFEFFA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::Utf16LeToWide(c.bytes), c.wide) << c.name;
        // An odd final byte has become U+FFFD, which would be written back as two bytes, so only
        // even lengths can return to the same bytes.
        if (c.bytes.size() % 2 == 0) {
            EXPECT_EQ(text::WideToUtf16Le(c.wide), c.bytes) << c.name;
        }
    }
}

TEST(Utf16Le, counts_code_units_and_replaces_values_beyond_unicode) {
    EXPECT_EQ(text::Utf16Length(L"ab\U0001F600"), 4u);
    EXPECT_EQ(text::Utf16Length(L""), 0u);
    const std::wstring tooBig{static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(text::WideToUtf16Le(tooBig), "\xFD\xFF"s);
}

} // namespace
