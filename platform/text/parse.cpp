#include "platform/text/parse.h"

#include "platform/text/c_locale.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace text {

namespace {

template <class Char> bool IsBlank(Char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class Char> bool IsDigit(Char c) {
    return c >= '0' && c <= '9';
}

// The ASCII form of a number: optional '-', digits with an optional '.', optional "e" exponent.
double Round(const char* number, std::size_t length) {
    // from_chars rounds as strtod does, without its locale. Values outside the normal range, and
    // zeros, take strtod's own answer, which may set errno (HUGE_VAL, a denormal, 0).
    double value = 0;
    const std::from_chars_result result = std::from_chars(number, number + length, value);
    if (result.ec == std::errc() && result.ptr == number + length && std::fabs(value) >= DBL_MIN)
        return value;
    return strtod_l(std::string(number, length).c_str(), nullptr, CLocale());
}

// Clinger's fast path, read straight from the text: a nonzero significand of at most 2^53 times a
// power of ten up to 10^22 is one correctly rounded operation on two exact doubles, so it is
// strtod's own answer, in the normal range. Null for any other number (the full reader takes it).
template <class Char> const Char* ReadShortNumber(const Char* p, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // Up to 19 digits cannot overflow 64 bits; longer numbers take the full reader.
    std::uint64_t significand = 0;
    const Char* start = p;
    for (; IsDigit(*p); ++p)
        significand = significand * 10 + static_cast<unsigned>(*p - '0');
    std::ptrdiff_t digits = p - start;
    int scale = 0;
    if (*p == '.') {
        const Char* fraction = ++p;
        for (; IsDigit(*p); ++p)
            significand = significand * 10 + static_cast<unsigned>(*p - '0');
        digits += p - fraction;
        scale = -static_cast<int>(p - fraction);
    }
    if (digits == 0 || digits > 19)
        return nullptr;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const Char* q = p + 1;
        const bool below = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            int exponent = 0;
            for (; IsDigit(*q); ++q) {
                if (exponent > 1000)
                    return nullptr;
                exponent = exponent * 10 + static_cast<int>(*q - '0');
            }
            scale += below ? -exponent : exponent;
            p = q;
        }
    }
    if (significand == 0 || significand > (std::uint64_t{1} << 53) || scale < -22 || scale > 22)
        return nullptr;
    const double exact = static_cast<double>(significand);
    value = scale < 0 ? exact / kPowers[-scale] : exact * kPowers[scale];
    if (negative)
        value = -value;
    return p;
}

template <class Char> double ParseDouble(const Char* text, const Char** end) {
    if (end)
        *end = text;
    if (!text)
        return 0;
    const Char* p = text;
    while (IsBlank(*p))
        ++p;
    double quick = 0;
    if (const Char* after = ReadShortNumber(p, quick)) {
        if (end)
            *end = after;
        return quick;
    }
    // Collect the number in ASCII, with "e" for any exponent marker; a '+' sign is dropped (the
    // rounding reads none). Numbers of any length are kept whole.
    char shortNumber[64];
    std::string longNumber;
    std::size_t length = 0;
    const auto put = [&](char c) {
        if (length < sizeof shortNumber) {
            shortNumber[length++] = c;
            return;
        }
        if (longNumber.empty())
            longNumber.assign(shortNumber, length);
        longNumber += c;
        ++length;
    };
    if (*p == '+' || *p == '-') {
        if (*p == '-')
            put('-');
        ++p;
    }
    bool digits = false;
    for (; IsDigit(*p); ++p, digits = true)
        put(static_cast<char>(*p));
    if (*p == '.') {
        put('.');
        for (++p; IsDigit(*p); ++p, digits = true)
            put(static_cast<char>(*p));
    }
    if (!digits)
        return 0;
    if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
        const Char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            put('e');
            if (q[-1] == '-')
                put('-');
            for (; IsDigit(*q); ++q)
                put(static_cast<char>(*q));
            p = q;
        }
    }
    if (end)
        *end = p;
    return Round(longNumber.empty() ? shortNumber : longNumber.data(), length);
}

template <class Char> int DigitValue(Char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

template <class Char> std::int32_t ParseLong(const Char* text, const Char** end, int base) {
    if (end)
        *end = text;
    if (!text || base < 0 || base == 1 || base > 36)
        return 0;
    const Char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (base == 0) {
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
            base = 16;
        else if (p[0] == '0')
            base = 8;
        else
            base = 10;
    }
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    // The magnitude the sign allows: 2^31 - 1, or 2^31 for a negative number.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    bool overflow = false, anyDigit = false;
    for (; DigitValue(*p) < base; ++p) {
        anyDigit = true;
        if (!overflow) {
            magnitude = magnitude * base + DigitValue(*p);
            overflow = magnitude > limit;
        }
    }
    if (!anyDigit)
        return 0;
    if (end)
        *end = p;
    if (overflow) {
        errno = ERANGE;
        return negative ? INT32_MIN : INT32_MAX;
    }
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

} // namespace

double StrToD(const char* text, const char** end) {
    return ParseDouble(text, end);
}
double StrToD(const wchar_t* text, const wchar_t** end) {
    return ParseDouble(text, end);
}
double Atof(const char* text) {
    return ParseDouble<char>(text, nullptr);
}
double Atof(const wchar_t* text) {
    return ParseDouble<wchar_t>(text, nullptr);
}

std::int32_t StrToL(const char* text, const char** end, int base) {
    return ParseLong(text, end, base);
}
std::int32_t StrToL(const wchar_t* text, const wchar_t** end, int base) {
    return ParseLong(text, end, base);
}
std::int32_t Atol(const char* text) {
    return ParseLong<char>(text, nullptr, 10);
}
std::int32_t Atol(const wchar_t* text) {
    return ParseLong<wchar_t>(text, nullptr, 10);
}
int Atoi(const char* text) {
    return Atol(text);
}
int Atoi(const wchar_t* text) {
    return Atol(text);
}

} // namespace text
