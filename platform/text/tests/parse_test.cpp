#include "platform/text/parse.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>

namespace {

std::wstring Widen(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

struct DoubleCase {
    const char* text;
    double value;
    int consumed; // characters read, 0 when no number
};

TEST(StrToD, reads_the_platform_syntax_in_both_widths) {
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
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        const std::wstring wide = Widen(c.text);
        const wchar_t* wideEnd = nullptr;
        EXPECT_EQ(text::StrToD(wide.c_str(), &wideEnd), c.value) << c.text;
        EXPECT_EQ(wideEnd - wide.c_str(), c.consumed) << c.text;
        EXPECT_EQ(text::Atof(c.text), c.value) << c.text;
    }
}

TEST(StrToD, overflow_gives_huge_value_and_erange) {
    errno = 0;
    EXPECT_EQ(text::StrToD("-1e999"), -HUGE_VAL);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(text::Atof(L"2.5"), 2.5);
    EXPECT_EQ(errno, 0);
}

struct LongCase {
    const char* text;
    int base;
    std::int32_t value;
    int consumed;
    bool range;
};

TEST(StrToL, keeps_the_32_bit_range_and_the_platform_prefix_rules) {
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
