/*
 * Checks UTF-8 decoding, encoding and the round trip between them, with malformed bytes and values
 * that are not characters replaced by U+FFFD.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::wstring wide;
};

TEST(Utf8, decodes_valid_and_replaces_each_malformed_subpart) {
    // The number of replacements shows where a sequence breaks. E0 80 already fails at the second
    // byte, so its three bytes cost one each, while E2 82 is a valid beginning and costs one in
    // all.
    const DecodeCase cases[] = {
        {"ascii", "Point 12", L"Point 12"},
        {"two byte", "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
        {"three byte", "\xE2\x82\xAC", L"\u20AC"},
        {"four byte", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"lone continuation", "a\x80z", L"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"overlong three byte", "\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at end", "x\xE2\x82", L"x\uFFFD"},
        {"truncated before ascii", "\xF0\x9F\x98z", L"\uFFFDz"},
        {"invalid lead byte", "\xFF\xFE", L"\uFFFD\uFFFD"},
        {"embedded nul kept", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    // The form that writes into a reused buffer replaces what the buffer held.
    std::wstring reused = L"a longer text left from before";
    for (const auto& c : cases) {
        EXPECT_EQ(text::Utf8ToWide(c.bytes), c.wide) << c.name;
        text::Utf8ToWide(c.bytes, reused);
        EXPECT_EQ(reused, c.wide) << c.name;
    }
}

TEST(Utf8, encodes_every_length_and_replaces_non_scalars) {
    EXPECT_EQ(text::WideToUtf8(L"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b'};
    // The literal is split because b is a hex digit and would otherwise be taken into the escape
    // before it.
    EXPECT_EQ(text::WideToUtf8(std::wstring_view(bad, 4)), "a\xEF\xBF\xBD\xEF\xBF\xBD"
                                                           "b");
}

TEST(Utf8, round_trips_boundary_code_points) {
    // These are the edges of the encoded lengths, such as 7FF with two bytes and 800 with three,
    // and the neighbours of the surrogate range D800 to DFFF.
    const wchar_t points[] = {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
    for (wchar_t p : points) {
        const std::wstring wide(1, p);
        EXPECT_EQ(text::Utf8ToWide(text::WideToUtf8(wide)), wide) << std::hex << static_cast<long>(p);
    }
}

} // namespace
