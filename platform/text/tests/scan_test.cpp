/*
 * Checks text::Scan, an sscanf-style reader that returns the number of values stored, or -1 when
 * the input ends before the first one. Targets are passed as bare pointers, so each must have the
 * type its conversion writes: wide text for s in a wide format, narrow text for S there, and the
 * reverse in a narrow format.
 */
#include "platform/text/scan.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Scan, wide_format_stores_wide_text_for_s_and_scansets) {
    wchar_t name[32] = {};
    double values[3] = {};
    EXPECT_EQ(
        text::Scan(L"ITRF2000\t0.0067 -0.0061\r\n0.0185", L"%[^\t]%lf%lf%lf", name, &values[0], &values[1], &values[2]),
        4);
    EXPECT_STREQ(name, L"ITRF2000");
    EXPECT_EQ(values[0], 0.0067);
    EXPECT_EQ(values[2], 0.0185);

    double epoch = 0;
    wchar_t model[16] = {};
    EXPECT_EQ(text::Scan(L"2010.0 WMM-2010 12/01/2009", L"%lf%s", &epoch, model), 2);
    EXPECT_EQ(epoch, 2010.0);
    EXPECT_STREQ(model, L"WMM-2010");

    char narrow[8] = {};
    wchar_t letter = 0;
    EXPECT_EQ(text::Scan(L"abc N", L"%S %c", narrow, &letter), 2);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(letter, L'N');
}

TEST(Scan, narrow_format_and_platform_length_modifiers) {
    unsigned handle = 0;
    EXPECT_EQ(text::Scan("1F", "%x", &handle), 1);
    EXPECT_EQ(handle, 0x1Fu);

    std::int64_t big = 0;
    int small = 0;
    EXPECT_EQ(text::Scan("1099511627776 -5", "%I64d %I32d", &big, &small), 2);
    EXPECT_EQ(big, std::int64_t{1} << 40);
    EXPECT_EQ(small, -5);

    char field[251] = {};
    wchar_t wide[8] = {};
    // %*s skips a word without storing or counting it, hence 2. The width 250 leaves the last of
    // the 251 elements for the terminating zero.
    EXPECT_EQ(text::Scan("Fix,rest dgps", "%250[^,],%*s %S", field, wide), 2);
    EXPECT_STREQ(field, "Fix");
    EXPECT_STREQ(wide, L"dgps");
}

TEST(Scan, reports_unreadable_and_empty_input) {
    double x = 7;
    EXPECT_EQ(text::Scan(L"abc", L"%lf", &x), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(text::Scan(L"", L"%lf", &x), -1);
    int n = 3;
    EXPECT_EQ(text::Scan("  ", "%d", &n), -1);
    EXPECT_EQ(n, 3);
}

} // namespace
