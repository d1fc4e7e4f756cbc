/*
 * Compares the results of text::Format, a printf-style formatter with narrow and wide forms, with
 * fixed texts. In the table tests the Format calls run while the table is being initialised, and a
 * loop then compares actual with expected and names the row that differs. The %n test stands apart
 * because it must also look at an argument after the call.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// One row for the narrow form. Both texts are whole strings, so a difference in padding or length
// fails too.
struct Case {
    const char* name;
    std::string expected;
    std::string actual;
};

struct WideCase {
    const char* name;
    std::wstring expected;
    std::wstring actual;
};

// G and g use the fixed form while the decimal exponent is at least -4 and below the precision.
// With 15 digits, 123456789012345 has exponent 14 and stays fixed, while 1e15 has exponent 15 and
// becomes 1E+15. The exponent is written with two digits and takes a third only when it needs one,
// as in 1e+100.
TEST(Format, writes_significant_digit_formats_with_two_digit_exponents) {
    using text::Format;
    // The exponent is judged after rounding: 999999.5 at six digits becomes 1.00000 times 10^6, so
    // %G gives 1E+06. The double nearest 123.45 is slightly larger, and 18 digits would show a
    // final 3; stopping at 17 leaves only zeros, which g drops.
    const Case cases[] = {
        {"%.15G integral", "6378137", Format("%.15G", 6378137.0)},
        {"%.15G fraction", "298.257223563", Format("%.15G", 298.257223563)},
        {"%.15G radians per degree", "0.0174532925199433", Format("%.15G", 0.017453292519943295)},
        {"%.15G small", "1E-05", Format("%.15G", 1e-5)},
        {"%.15G large", "1E+20", Format("%.15G", 1e20)},
        {"%.15G below 1e15 stays fixed", "123456789012345", Format("%.15G", 123456789012345.0)},
        {"%.15G at 1e15 turns exponent", "1E+15", Format("%.15G", 1e15)},
        {"%.15G negative zero", "-0", Format("%.15G", -0.0)},
        {"%G six digits", "0.000123457", Format("%G", 0.0001234567)},
        {"%G rounds into exponent", "1E+06", Format("%G", 999999.5)},
        {"%g one million", "1e+06", Format("%g", 1e6)},
        {"%g three-digit exponent", "1e+100", Format("%g", 1e100)},
        {"%g zero", "0", Format("%g", 0.0)},
        {"%#g keeps zeros", "2.50000", Format("%#g", 2.5)},
        {"%e", "1.000000e+00", Format("%e", 1.0)},
        {"%E negative exponent", "-1.234500E-07", Format("%E", -1.2345e-7)},
        {"%.0e", "2e+00", Format("%.0e", 1.5)},
        {"%14g", "       1234.57", Format("%14g", 1234.5678)},
        {"%-10.2g", "0.12      |", Format("%-10.2g|", 0.123)},
        {"%10.3g", "  3.14e+05", Format("%10.3g", 314159.0)},
        {"%.*g eighteen digits stop at seventeen", "123.45", Format("%.*g", 18, 123.45)},
        {"%.*g thirteen digits", "0.004", Format("%.*g", 13, 0.004)},
        {"%.*g negative precision is the default", "3.14159", Format("%.*g", -2, 3.14159265)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Halves go away from zero: 0.125 gives 0.13 at two decimals and 2.5 gives 3 at none, where glibc
// rounds ties to even and gives 0.12 and 2.
TEST(Format, rounds_fixed_digits_half_away_from_zero_after_seventeen_digits) {
    using text::Format;
    // For 0.1 with 20 decimals, the first 17 significant digits end in 1 and the last three places
    // are filled with zeros. A value that rounds to zero keeps its minus sign. The zero flag does
    // not apply to infinity, which is padded with spaces. A precision of 600 is cut to 512.
    const Case cases[] = {
        {"tie up", "0.13", Format("%.2f", 0.125)},
        {"tie at units", "3", Format("%.0f", 2.5)},
        {"half to one", "1", Format("%.0f", 0.5)},
        {"negative tie", "-3", Format("%.0f", -2.5)},
        {"tie to tenth", "0.3", Format("%.1f", 0.25)},
        {"below half", "0", Format("%.0f", 0.49)},
        {"carry through nines", "100.00", Format("%.2f", 99.999)},
        {"zero padded bearing", "009", Format("%03.0lf", 8.5)},
        {"seconds with five decimals", "5.12346", Format("%02.05lf", 5.123456)},
        {"narrow value wide field", "07.50000", Format("%08.5lf", 7.5)},
        {"digits past seventeen are zeros", "0.10000000000000001000", Format("%.20f", 0.1)},
        {"large integral", "12345678901234567000", Format("%.0f", 12345678901234567890.0)},
        {"small rounds to zero", "0.000", Format("%.3f", 0.0004)},
        {"negative rounds to zero keeps sign", "-0.0", Format("%.1f", -0.04)},
        {"default precision", "3.141593", Format("%f", 3.14159265)},
        {"%.8lf geographic", "47.12345679", Format("%.8lf", 47.123456789)},
        {"%.3lf height", "-12.346", Format("%.3lf", -12.3456)},
        {"plus flag", "+1.5", Format("%+.1f", 1.5)},
        {"space flag", " 1.5", Format("% .1f", 1.5)},
        {"alternate keeps point", "2.", Format("%#.0f", 2.0)},
        {"left aligned", "1.5  |", Format("%-5.1f|", 1.5)},
        {"zero padded negative", "-01.5", Format("%05.1f", -1.5)},
        {"infinity", "  inf", Format("%05.1f", std::numeric_limits<double>::infinity())},
        {"negative infinity", "-INF", Format("%G", -std::numeric_limits<double>::infinity())},
        {"nan", "nan", Format("%f", std::nan(""))},
        {"long double argument", "2.50", Format("%.2Lf", 2.5L)},
        {"precision capped at 512", "1." + std::string(512, '0'), Format("%.600f", 1.0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(Format, integers_and_length_modifiers) {
    using text::Format;
    // The h modifier cuts the argument to 16 bits, so 65535 prints as -1. A negative width given
    // through * means left alignment in the positive width. An unknown conversion such as %y is
    // copied and takes no argument, so the %d after it still reads the 5.
    const Case cases[] = {
        {"%d", "-42", Format("%d", -42)},
        {"%02d", "07", Format("%02d", 7)},
        {"%04d", "-007", Format("%04d", -7)},
        {"%-2d", "3 |", Format("%-2d|", 3)},
        {"%x", "ff", Format("%x", 255)},
        {"%#X", "0XFF", Format("%#X", 255u)},
        {"%ld", "123 KB", Format("%ld KB", 123L)},
        {"%I64d", "1099511627776", Format("%I64d", std::int64_t{1} << 40)},
        {"%I64u", "18446744073709551615", Format("%I64u", UINT64_MAX)},
        {"%I32d", "-1", Format("%I32d", -1)},
        {"%hd wraps", "-1", Format("%hd", 65535)},
        {"%zu", "12", Format("%zu", std::size_t{12})},
        {"%.3d", "005", Format("%.3d", 5)},
        {"%*d", "   42", Format("%*d", 5, 42)},
        {"%*d negative width", "42   |", Format("%*d|", -5, 42)},
        {"%% and scan pattern", "%250[^,]", Format("%%%d[^%c]", 250, ',')},
        {"unknown conversion copied", "%y 5", Format("%y %d", 5)},
        {"unfinished conversion copied", "7 %-", Format("%d %-", 7)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Standard printf would store 2 here, the number of characters written before %n. Format drops the
// conversion from the text and leaves the argument alone.
TEST(Format, percent_n_stores_nothing) {
    int count = -1;
    EXPECT_EQ(text::Format("ab%nc", &count), "abc");
    EXPECT_EQ(count, -1);
}

// In a wide format s and c take wide arguments and S and C narrow ones; in a narrow format it is
// the other way round. Standard C differs: there %s is narrow in wprintf too, so a format moved
// between the two would read its pointer as the wrong type.
TEST(Format, strings_follow_the_platform_width_rules) {
    using text::Format;
    const wchar_t* unit = L"m";
    const WideCase wide[] = {
        {"%s is wide", L"12.346 m", Format(L"%.3lf %s", 12.3456, unit)},
        {"%ls is wide", L"[m]", Format(L"[%ls]", unit)},
        {"%S is narrow", L"caf\u00E9", Format(L"%S", "caf\xE9")},
        {"%hs is narrow", L"ab", Format(L"%hs", "ab")},
        {"%c is wide", L"12\u00B0", Format(L"%d%c", 12, L'\u00B0')},
        {"%C is narrow", L"N", Format(L"%C", 'N')},
        {"%5s pads", L"   ab", Format(L"%5s", L"ab")},
        {"%-5s pads right", L"ab   |", Format(L"%-5s|", L"ab")},
        {"%05s pads zeros", L"000ab", Format(L"%05s", L"ab")},
        {"%.2s cuts", L"ab", Format(L"%.2s", L"abcdef")},
        {"null", L"(null)", Format(L"%s", static_cast<const wchar_t*>(nullptr))},
        {"outside the BMP", L"\U0001F600!", Format(L"%s!", L"\U0001F600")},
        {"wide numbers", L"1E+20", Format(L"%.15G", 1e20)},
    };
    for (const auto& c : wide)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    // Wide arguments reach the narrow result through the ANSI code page. The rows fit page 1252,
    // where the euro sign is byte 80 and U+4E2D has no place, so that it becomes a question mark.
    const Case narrow[] = {
        {"%s is narrow", "UNIT[\"Meter\",1]", Format("UNIT[\"%s\",%.15G]", "Meter", 1.0)},
        {"%S is wide, in ANSI", "caf\xE9", Format("%S", L"caf\u00E9")},
        {"%ls is wide", "\x80", Format("%ls", L"\u20AC")},
        {"%C is wide", "\xB0", Format("%C", L'\u00B0')},
        {"unmappable wide", "?", Format("%ls", L"\u4E2D")},
    };
    for (const auto& c : narrow)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

} // namespace
