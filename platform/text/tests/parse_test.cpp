/*
 * Checks the number readers in their narrow and wide forms, which must give the same value and,
 * where an end pointer is passed, stop at the same place. Most tables hold results written by
 * hand; the rounding test takes its expected values from the C library instead. Range errors come
 * through errno, so the tests clear it before each call whose error they check.
 */
#include "platform/text/parse.h"

#include "platform/text/c_locale.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>

namespace {

// Widens each char by itself, which is right for ASCII only, so the rows must stay ASCII.
std::wstring Widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

struct DoubleCase {
    const char* text;
    double value;
    int consumed; // characters read, 0 when no number
};

TEST(StrToD, reads_the_platform_syntax_in_both_widths) {
    // An exponent counts only if digits follow it: "1e+" is read as 1 and one character is
    // consumed. The letter d works like e, so 1.5D+03 is 1500. Hexadecimal, inf and nan, which the
    // C library's strtod accepts, are not read: 0x1A gives 0 and stops at the x. White space
    // before a number counts as consumed.
    const DoubleCase cases[] = {
        {"3.25", 3.25, 4},
        {"  \t-12.5 m", -12.5, 8},
        {"+.5", 0.5, 3},
        {"7.", 7.0, 2},
        {"1e3", 1000.0, 3},
        {"2.5E-2x", 0.025, 6},
        {"1.5D+03", 1500.0, 7},
        {"4d2", 400.0, 3},
        {"1e", 1.0, 1},
        {"1e+", 1.0, 1},
        {"12,5", 12.0, 2},
        {"0x1A", 0.0, 1},
        {"inf", 0.0, 0},
        {"nan", 0.0, 0},
        {"-", 0.0, 0},
        {".", 0.0, 0},
        {"", 0.0, 0},
        {"abc", 0.0, 0},
        {"47.123456789012345678", 47.123456789012345678, 21},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(text::StrToD(c.text, &end), c.value) << c.text;
        // Without a number the end pointer is back at the start of the text, even if a sign or a
        // point was there.
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        const std::wstring wide = Widen(c.text);
        const wchar_t* wideEnd = nullptr;
        EXPECT_EQ(text::StrToD(wide.c_str(), &wideEnd), c.value) << c.text;
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed) << c.text;
        EXPECT_EQ(text::Atof(c.text), c.value) << c.text;
    }
}

// Overflow keeps the sign of the number. The good read that follows leaves errno at 0.
TEST(StrToD, overflow_gives_huge_value_and_erange) {
    errno = 0;
    EXPECT_EQ(text::StrToD("-1e999"), -HUGE_VAL);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(text::Atof(L"2.5"), 2.5);
    EXPECT_EQ(errno, 0);
}

TEST(StrToD, rounds_as_the_c_library_for_short_long_and_extreme_numbers) {
    const std::string digits100(100, '7');
    // The second row is 2^53 + 1, a tie that goes to the even neighbour 2^53. The third is exactly
    // 1 + 2^-53, a tie that gives 1, and the fourth is larger only in its last digit, yet must
    // give the next double above 1. A reader that drops far digits would fail there.
    const std::string cases[] = {
        "0.1",
        "9007199254740993", // halfway between two doubles
        "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203126",
        digits100,
        "0." + std::string(80, '0') + "123456789",
        digits100 + "e-150",
        "123456789012345678901234567890e-10",
        "2.2250738585072011e-308", // below the normal range
        "4.9e-324",
        "1e-400",
        "1e309",
        "-0.0",
        "0",
        "-1.7976931348623157e308",
        // Around the exact short path, each case one that a looser bound rounds wrongly: a
        // significand one above 2^53 with decimals, a division a reciprocal would round
        // differently, 10^22 and 10^23, 22 and 23 decimals, leading zeros, a long zero exponent,
        // a significand too long for 64 bits.
        "90071992547409.93",
        "46468009.8",
        "-2749.123",
        "1e22",
        "3e23",
        "1234567890123456e-22",
        "0.0000000000000000000001",
        "0.00000000000000000000001",
        "1e-23",
        "000000000000000000000000123.250",
        "8.5e0000000000000000002",
        "1844674407370955161.7", // 2^64 + 1 in 20 digits: 64 bits wrap it to a small number
    };
    for (const std::string& c : cases) {
        errno = 0;
        const double expected = strtod_l(c.c_str(), nullptr, text::CLocale());
        // Saved now because errno is cleared again before the second reader runs.
        const bool expectedRange = errno == ERANGE;
        errno = 0;
        const char* end = nullptr;
        const double value = text::StrToD(c.c_str(), &end);
        // Compared separately because -0.0 == 0.0 holds, so the next check would not notice a lost
        // minus sign.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << c;
        EXPECT_EQ(value, expected) << c;
        EXPECT_EQ(errno == ERANGE, expectedRange) << c;
        EXPECT_EQ(end - c.c_str(), static_cast<std::ptrdiff_t>(c.size())) << c;
        const std::wstring wide = Widen(c);
        EXPECT_EQ(text::StrToD(wide.c_str()), expected) << c;
    }
}

// One row for StrToL: consumed is the distance from the start of the text to the end pointer, and
// range tells whether errno must be ERANGE.
struct LongCase {
    const char* text;
    int base;
    std::int32_t value;
    int consumed;
    bool range;
};

TEST(StrToL, keeps_the_32_bit_range_and_the_platform_prefix_rules) {
    // Base 0 is chosen by the prefix: 017 is octal and gives 15, and 09 stops after the 0 because
    // 9 is no octal digit. In base 16, "0xg" consumes nothing, not even its 0. Values past the
    // 32-bit limits saturate, but the remaining digits are still consumed: 20 for the row of
    // nines. An unusable base such as 1 reads nothing.
    const LongCase cases[] = {
        {"42", 10, 42, 2, false},
        {"  -17abc", 10, -17, 5, false},
        {"+8", 10, 8, 2, false},
        {"0x1F", 0, 31, 4, false},
        {"-0x10", 0, -16, 5, false},
        {"017", 0, 15, 3, false},
        {"09", 0, 0, 1, false},
        {"0", 0, 0, 1, false},
        {"ff", 16, 255, 2, false},
        {"0XfF", 16, 255, 4, false},
        {"0xg", 16, 0, 0, false},
        {"z", 36, 35, 1, false},
        {"2147483647", 10, INT32_MAX, 10, false},
        {"2147483648", 10, INT32_MAX, 10, true},
        {"-2147483648", 10, INT32_MIN, 11, false},
        {"-2147483649", 10, INT32_MIN, 11, true},
        {"99999999999999999999x", 10, INT32_MAX, 20, true},
        {"0xFFFFFFFF", 0, INT32_MAX, 10, true},
        {"", 10, 0, 0, false},
        {"-", 10, 0, 0, false},
        {"5", 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        errno = 0;
        const char* end = nullptr;
        EXPECT_EQ(text::StrToL(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        EXPECT_EQ(errno == ERANGE, c.range) << c.text;
        const std::wstring wide = Widen(c.text);
        const wchar_t* wideEnd = nullptr;
        EXPECT_EQ(text::StrToL(wide.c_str(), &wideEnd, c.base), c.value) << c.text;
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed) << c.text;
    }
}

TEST(Atoi, reads_decimal_prefixes_and_saturates) {
    struct Case {
        const char* text;
        int value;
    };
    // The base is fixed at 10, so 010 is ten and 0x10 stops at the x with 0.
    const Case cases[] = {
        {"01", 1},
        {" 3", 3},
        {"05", 5},
        {"12:30", 12},
        {"-0", 0},
        {"0x10", 0},
        {"010", 10},
        {"x5", 0},
        {"3000000000", INT32_MAX},
        {"-3000000000", INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::Atoi(c.text), c.value) << c.text;
        EXPECT_EQ(text::Atoi(Widen(c.text).c_str()), c.value) << c.text;
        EXPECT_EQ(text::Atol(Widen(c.text).c_str()), c.value) << c.text;
    }
}

} // namespace
