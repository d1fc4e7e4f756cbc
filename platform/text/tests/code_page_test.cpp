/*
 * Checks the conversions between wide text and 8-bit code pages, and the composing of letters with
 * their marks. The ANSI and OEM pages are settings shared by the whole process, so the tests that
 * depend on them use a fixture that puts 1252 and 437 back after each one. Those tests take these
 * two pages as their starting point.
 */
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace {

// Restores the process-wide settings whatever a test sets.
class CodePageTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a changed page does not reach the next
    // test.
    void TearDown() override {
        text::SetAnsiCodePage(text::kCodePage1252);
        text::SetOemCodePage(text::kCodePage437);
    }
};

// One wide text with the bytes expected in each page, and whether the default character had to be
// used there.
struct EncodeCase {
    const char* name;
    std::wstring wide;
    std::string ansi;
    std::string oem;
    bool ansiDefault;
    bool oemDefault;
};

TEST_F(CodePageTest, encodes_with_composition_default_character_and_flag) {
    const EncodeCase cases[] = {
        {"ascii", L"Point 1", "Point 1", "Point 1", false, false},
        {"precomposed", L"\u00E9\u00C4\u00F1", "\xE9\xC4\xF1", "\x82\x8E\xA4", false, false},
        {"decomposed e acute", L"e\u0301", "\xE9", "\x82", false, false},
        {"decomposed A ring", L"A\u030A", "\xC5", "\x8F", false, false},
        {"decomposed S caron", L"S\u030C", "\x8A", "?", false, true},
        {"degree sign", L"12\u00B0", "12\xB0", "12\xF8", false, false},
        {"euro", L"\u20AC", "\x80", "?", false, true},
        {"box drawing", L"\u2550", "?", "\xCD", true, false},
        {"mark without composition", L"x\u0301", "x?", "x?", true, true},
        {"outside the BMP", L"\U0001F600", "?", "?", true, true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag alone
        // fails.
        bool used = !c.ansiDefault;
        EXPECT_EQ(text::WideToAnsi(c.wide, '?', &used), c.ansi) << c.name;
        EXPECT_EQ(used, c.ansiDefault) << c.name;
        used = !c.oemDefault;
        EXPECT_EQ(text::WideToOem(c.wide, '?', &used), c.oem) << c.name;
        EXPECT_EQ(used, c.oemDefault) << c.name;
    }
    EXPECT_EQ(text::WideToAnsi(L"a\u4E2Db", '_'), "a_b");
}

TEST_F(CodePageTest, every_byte_round_trips_through_wide) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (unsigned page : {text::kCodePage1252, text::kCodePage437, 1250u, 850u}) {
        auto wide = text::CodePageToWide(page, all);
        ASSERT_TRUE(wide) << page;
        bool used = true;
        EXPECT_EQ(text::WideToCodePage(page, *wide, '?', &used), all) << page;
        EXPECT_FALSE(used) << page;
    }
    // 0x81 has no character in 1252 and becomes U+0081, which is what lets it convert back.
    EXPECT_EQ(text::AnsiToWide("\x80\x81\x9F"), L"\u20AC\u0081\u0178");
    EXPECT_EQ(text::OemToWide("\x82\xF8\xE1"), L"\u00E9\u00B0\u00DF");
    EXPECT_EQ(text::CodePageToWide(1258, "\xC3\xD5"), L"\u0102\u01A0"); // iconv holds these letters back
}

TEST_F(CodePageTest, settings_switch_code_pages_and_refuse_unknown_ones) {
    EXPECT_EQ(text::AnsiCodePage(), text::kCodePage1252);
    EXPECT_EQ(text::OemCodePage(), text::kCodePage437);

    ASSERT_TRUE(text::SetAnsiCodePage(1250));
    EXPECT_EQ(text::AnsiCodePage(), 1250u);
    EXPECT_EQ(text::WideToAnsi(L"\u0159"), "\xF8"); // r with caron, Central European
    // A base letter and its mark give the same byte as the composed letter in this page too.
    EXPECT_EQ(text::WideToAnsi(L"r\u030C"), "\xF8");

    ASSERT_TRUE(text::SetOemCodePage(text::kCodePageUtf8));
    bool used = true;
    EXPECT_EQ(text::WideToOem(L"\u00E9", '?', &used), "\xC3\xA9");
    EXPECT_FALSE(used);

    EXPECT_FALSE(text::SetAnsiCodePage(932)); // multi-byte
    EXPECT_FALSE(text::SetAnsiCodePage(4242));
    // Both refused calls leave the page set earlier in force.
    EXPECT_EQ(text::AnsiCodePage(), 1250u);
    EXPECT_FALSE(text::CodePageToWide(4242, "x"));
}

TEST(ComposeLatin, composes_known_pairs_and_leaves_the_rest) {
    EXPECT_EQ(text::ComposeLatin(L"Ame\u0301lie c\u0327a"), L"Am\u00E9lie \u00E7a");
    EXPECT_EQ(text::ComposeLatin(L"\u0301e"), L"\u0301e"); // a mark with no base before it
    // Unicode has no composed q with an acute, so both characters stay.
    EXPECT_EQ(text::ComposeLatin(L"q\u0301"), L"q\u0301");
}

} // namespace
