/*
 * Implements printf-style formatting for narrow and wide formats with one template. Run puts the
 * thread in the C locale, copies the argument list and hands it to a Formatter, which copies plain
 * text and parses each conversion into a Spec. Plain decimal integers and the e, f and g
 * conversions are written by this code, while pointers, hexadecimal floats and other integer forms
 * are passed to snprintf. Floating-point values become at most 17 decimal digits first and are
 * rounded from those. Text is converted through the ANSI code page when its character type differs
 * from the format's.
 */
#include "platform/text/format.h"

#include "platform/text/c_locale.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <type_traits>

namespace text {

namespace {

// The platform's runtime gives at most this many significant digits and pads with zeros beyond them.
constexpr int kSignificantDigits = 17;
// The runtime caps the precision of floating-point conversions at this many digits.
constexpr int kMaxPrecision = 512;
// Exponents are written with a sign and at least this many digits: 1E+20, 1E-05, 1e+100.
constexpr int kExponentDigits = 2;

// The size of the argument to read from the list. A wrong one would shift the arguments that
// follow.
enum class Length { None, Hh, H, L, Ll, Size, LongDouble, I32, Wide };

// One parsed conversion. Widths and precisions given as * are already resolved to numbers here.
struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1; // none given
    Length length = Length::None;
    char conversion = 0;
};

// The decimal digits of |value| rounded to kSignificantDigits, and the decimal exponent of the first digit.
struct Decimal {
    // Holds the digits without a point, the first standing at 10^exponent: 5.5 is "55" followed by
    // zeros with exponent 0, and 0.05 starts with 5 at exponent -2.
    std::string digits;
    int exponent = 0;
};

Decimal ToDecimal(double magnitude) {
    Decimal d;
    // Zero has no leading nonzero digit, so it is given 17 zeros and exponent 0 directly.
    if (magnitude == 0) {
        d.digits.assign(kSignificantDigits, '0');
        return d;
    }
    // The exactly rounded digits printf's "%.16e" gives, without printf's cost: numbers are
    // formatted for every field of every logged feature.
    char buffer[64];
    // Sixteen places after the point plus the one before it make 17 digits. The last byte of the
    // buffer is kept back for the terminator that strchr and atoi need.
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                                   std::chars_format::scientific, kSignificantDigits - 1);
    *end.ptr = '\0';
    d.digits.reserve(kSignificantDigits);
    for (const char* p = buffer; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    }
    d.exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    return d;
}

// Rounds to `count` significant digits, half away from zero; a carry raises the exponent. count may be 0:
// then the result is "1" one place up when the first digit is 5 or more, else "" (zero).
Decimal Round(const Decimal& d, int count) {
    Decimal r;
    r.exponent = d.exponent;
    // The value lies more than one place below the last one shown, so no digits are left. For %.1f
    // of 0.001 the count is -3 + 1 + 1 = -1, and Fixed then writes 0.0.
    if (count < 0)
        return r;
    const int n = static_cast<int>(d.digits.size());
    r.digits = d.digits.substr(0, std::min(count, n));
    if (count > n)
        r.digits.append(count - n, '0');
    // The decision rests on the next decimal digit alone, so 2.5 with %.0f gives 3 and not the
    // even neighbour 2.
    if (count >= n || d.digits[count] < '5')
        return r;
    // Carries through trailing nines. For 9.99 with %.1f the digits "99" become "00", then "100",
    // are cut to "10", and the exponent rises to 1, which Fixed writes as 10.0.
    int i = count - 1;
    while (i >= 0 && r.digits[i] == '9')
        r.digits[i--] = '0';
    if (i >= 0) {
        ++r.digits[i];
    } else {
        r.digits.insert(r.digits.begin(), '1');
        // With a count of 0 the new "1" is the whole result and must stay: 0.7 with %.0f becomes
        // "1" at exponent 0.
        if (count > 0)
            r.digits.pop_back();
        r.exponent += 1;
    }
    return r;
}

// Fixed notation of rounded digits whose last one stands at 10^-precision.
std::string Fixed(const Decimal& r, int precision, bool alt) {
    // Every place from max(exponent, 0) down to -precision; places outside the digits (all of them when the
    // value rounded to zero) are zeros.
    std::string out;
    // Starting no lower than place 0 gives small values their leading zero. For 0.05 with %.2f the
    // digit 5 has exponent -2, so places 0 and -1 are filled with zeros and place -2 takes the 5.
    const int top = std::max(r.exponent, 0);
    for (int place = top; place >= -precision; --place) {
        const int index = r.exponent - place;
        out += (index >= 0 && index < static_cast<int>(r.digits.size())) ? r.digits[index] : '0';
        if (place == 0 && (precision > 0 || alt))
            out += '.';
    }
    return out;
}

// Expects precision + 1 digits, which both calls in FloatBody provide by rounding to that count
// first.
std::string Exponent(const Decimal& r, int precision, bool alt, bool upper) {
    std::string out(1, r.digits[0]);
    if (precision > 0 || alt)
        out += '.';
    out += r.digits.substr(1, precision);
    const int e = r.digits[0] == '0' ? 0 : r.exponent;
    char buffer[16];
    // The exponent is padded to two digits and grows when it needs more, so 1e100 keeps all three.
    std::snprintf(buffer, sizeof buffer, "%c%c%0*d", upper ? 'E' : 'e', e < 0 ? '-' : '+', kExponentDigits,
                  e < 0 ? -e : e);
    return out + buffer;
}

void StripZeros(std::string& s) {
    // Without a point the zeros are part of the number, and "100" must not become "1".
    const auto point = s.find('.');
    if (point == std::string::npos)
        return;
    // The exponent is set aside while the zeros go, so "1.500E+20" becomes "1.5E+20" and the zero
    // of the 20 survives.
    const auto mark = s.find_first_of("eE");
    std::string tail = mark == std::string::npos ? "" : s.substr(mark);
    std::string body = s.substr(0, mark);
    while (body.back() == '0')
        body.pop_back();
    if (body.back() == '.')
        body.pop_back();
    s = body + tail;
}

// The text of a floating-point conversion without sign and padding.
std::string FloatBody(const Spec& spec, double magnitude) {
    // Case affects the exponent letter and the words for infinity and NaN. Those two are handled
    // before ToDecimal, which needs a finite number to find an exponent.
    const bool upper = spec.conversion == 'E' || spec.conversion == 'G' || spec.conversion == 'F';
    if (std::isinf(magnitude))
        return upper ? "INF" : "inf";
    if (std::isnan(magnitude))
        return upper ? "NAN" : "nan";
    const Decimal d = ToDecimal(magnitude);
    int precision = spec.precision < 0 ? 6 : std::min(spec.precision, kMaxPrecision);
    switch (spec.conversion) {
    case 'f':
    case 'F':
        // The count is the digits before the point plus the precision: 1234.5 has exponent 3, so
        // %.1f needs 3 + 1 + 1 = 5. Below 1 the count shrinks and can reach zero or less.
        return Fixed(Round(d, d.exponent + 1 + precision), precision, spec.alt);
    case 'e':
    case 'E':
        return Exponent(Round(d, precision + 1), precision, spec.alt, upper);
    default: { // g, G
        // In %g the precision counts significant digits, and at least one is needed.
        if (precision == 0)
            precision = 1;
        const Decimal r = Round(d, precision);
        // The exponent after rounding decides the notation. With %g, 999999.5 rounds to 1 at
        // exponent 6, which is no longer below the precision of 6, so it is written 1e+06.
        const int e = magnitude == 0 ? 0 : r.exponent;
        // In fixed notation the significant digits are turned into decimal places: 123.456 has e =
        // 2, so a precision of 6 leaves 6 - 1 - 2 = 3 places.
        std::string s = (e < -4 || e >= precision) ? Exponent(r, precision - 1, spec.alt, upper)
                                                   : Fixed(r, precision - 1 - e, spec.alt);
        if (!spec.alt)
            StripZeros(s);
        return s;
    }
    }
}

// Walks the format from left to right and takes arguments as conversions ask for them. An object
// serves for one Run, which moves the collected text out.
template <class Char> class Formatter {
public:
    explicit Formatter(va_list* args) : args_(args) {}

    std::basic_string<Char> Run(const Char* format) {
        const Char* p = format;
        while (*p) {
            if (*p != '%') {
                out_ += *p++;
                continue;
            }
            const Char* start = p++;
            if (*p == '%') {
                out_ += *p++;
                continue;
            }
            Spec spec;
            // Parse stops on the character it cannot use, so for "%5y" the text "%5" is copied
            // here and the y follows as plain text. An argument already taken for a * stays taken.
            if (!Parse(p, spec)) { // unfinished or unknown: copied as it stands
                out_.append(start, p);
                continue;
            }
            Convert(spec);
        }
        return std::move(out_);
    }

private:
    // Reads flags, width, precision, length and conversion in that order and leaves p after the
    // conversion letter. On failure p stays on the offending character, which may be the
    // terminator.
    bool Parse(const Char*& p, Spec& spec) {
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '+')
                spec.plus = true;
            else if (*p == ' ')
                spec.space = true;
            else if (*p == '#')
                spec.alt = true;
            else if (*p == '0')
                spec.zero = true;
            else
                break;
        }
        if (*p == '*') {
            spec.width = va_arg(*args_, int);
            // A negative width from the arguments means left alignment with its absolute value.
            // INT32_MIN has no positive counterpart in an int and is treated as no width.
            if (spec.width < 0) {
                spec.left = true;
                spec.width = spec.width == INT32_MIN ? 0 : -spec.width;
            }
            ++p;
        } else {
            spec.width = Number(p);
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                spec.precision = va_arg(*args_, int);
                // A negative precision from the arguments counts as none given, so the default
                // applies.
                if (spec.precision < 0)
                    spec.precision = -1;
                ++p;
            } else {
                // A point without digits yields 0, so %.f shows no decimals.
                spec.precision = Number(p);
            }
        }
        if (*p == 'h') {
            ++p;
            spec.length = Length::H;
            if (*p == 'h')
                ++p, spec.length = Length::Hh;
        } else if (*p == 'l') {
            ++p;
            spec.length = Length::L;
            if (*p == 'l')
                ++p, spec.length = Length::Ll;
        } else if (*p == 'w') {
            ++p, spec.length = Length::Wide;
        } else if (*p == 'L') {
            ++p, spec.length = Length::LongDouble;
        } else if (*p == 'j' || *p == 'q') {
            ++p, spec.length = Length::Ll;
        } else if (*p == 'z' || *p == 't') {
            ++p, spec.length = Length::Size;
        } else if (*p == 'I') {
            ++p;
            if (p[0] == '6' && p[1] == '4')
                p += 2, spec.length = Length::Ll;
            else if (p[0] == '3' && p[1] == '2')
                p += 2, spec.length = Length::I32;
            else
                spec.length = Length::Size;
        }
        const Char c = *p;
        // strchr would also find the terminating zero, and stepping over that would run past the
        // format. The upper limit keeps a wide character from being cut to a letter: U+0164 would
        // otherwise pass as 'd', 0x64.
        if (c == 0 || c > 0x7F || !std::strchr("diouxXeEfFgGaAcCsSpn", static_cast<char>(c)))
            return false;
        spec.conversion = static_cast<char>(c);
        ++p;
        return true;
    }

    static int Number(const Char*& p) {
        long long n = 0;
        while (*p >= '0' && *p <= '9') {
            // Clamped at every digit, so a very long number stays at INT32_MAX and the
            // multiplication by 10 cannot overflow the long long.
            n = std::min<long long>(n * 10 + (*p++ - '0'), INT32_MAX);
        }
        return static_cast<int>(n);
    }

    // Takes one argument for each conversion, including n, so that the ones after it stay in step.
    void Convert(const Spec& spec) {
        switch (spec.conversion) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            return Integer(spec);
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            return Floating(spec);
        case 'c':
        case 'C':
            return Character(spec);
        case 's':
        case 'S':
            return String(spec);
        case 'p':
            return Delegated(spec, "p", va_arg(*args_, void*));
        default: // n: the count is not stored, so a format from outside cannot write memory
            (void)va_arg(*args_, void*);
            return;
        }
    }

    // Rebuilds the conversion with explicit numbers and lets the C library write it.
    template <class T> void Delegated(const Spec& spec, const char* lengthAndConversion, T value) {
        std::string f = "%";
        if (spec.left)
            f += '-';
        if (spec.plus)
            f += '+';
        if (spec.space)
            f += ' ';
        if (spec.alt)
            f += '#';
        if (spec.zero)
            f += '0';
        if (spec.width > 0)
            f += std::to_string(spec.width);
        if (spec.precision >= 0) {
            f += '.';
            f += std::to_string(spec.precision);
        }
        f += lengthAndConversion;
        // The first call only measures. A result of 0 is possible, as for %.0d of 0, and then
        // nothing is added.
        const int n = std::snprintf(nullptr, 0, f.c_str(), value);
        if (n <= 0)
            return;
        // snprintf needs room for its terminator, which the resize below removes again.
        std::string buffer(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(buffer.data(), buffer.size(), f.c_str(), value);
        buffer.resize(static_cast<std::size_t>(n));
        out_.append(buffer.begin(), buffer.end());
    }

    void Integer(const Spec& spec) {
        const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
        // Fetch has already widened the value to 64 bits, so the C library is told ll whatever
        // modifier the format had.
        const char conversion[] = {'l', 'l', spec.conversion, 0};
        // A bare decimal needs no C library (values are written by the million).
        const bool bare = !spec.left && !spec.plus && !spec.space && !spec.alt && !spec.zero && spec.width <= 0 &&
                          spec.precision < 0 && spec.conversion != 'x' && spec.conversion != 'X' &&
                          spec.conversion != 'o';
        if (isSigned && bare)
            BareDecimal(Fetch<long long>(spec.length));
        else if (isSigned)
            Delegated(spec, conversion, Fetch<long long>(spec.length));
        else if (bare)
            BareDecimal(Fetch<unsigned long long>(spec.length));
        else
            Delegated(spec, conversion, Fetch<unsigned long long>(spec.length));
    }

    template <class T> void BareDecimal(T value) {
        // The longest 64-bit values take 20 characters, such as -9223372036854775808. to_chars
        // writes no terminator, so the end pointer marks the length.
        char buffer[24];
        const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, written.ptr);
    }

    // Reads an integer argument of the size the length modifier gives, widened to Wide (long long or its unsigned
    // form) after the cast to that size, so %hd of 65535 is -1.
    template <class Wide> Wide Fetch(Length length) {
        // The aliases follow the signedness of Wide, so widening extends the sign for d and i and
        // fills with zeros for the unsigned conversions.
        constexpr bool s = std::is_signed_v<Wide>;
        using Byte = std::conditional_t<s, signed char, unsigned char>;
        using Short = std::conditional_t<s, short, unsigned short>;
        using Int = std::conditional_t<s, int, unsigned>;
        using Long = std::conditional_t<s, long, unsigned long>;
        using Size = std::conditional_t<s, std::ptrdiff_t, std::size_t>;
        switch (length) {
        case Length::Hh:
            // Types shorter than int are passed as int, so int is what must be read before the
            // cut: %hhu of 257 gives 1.
            return static_cast<Byte>(va_arg(*args_, Int));
        case Length::H:
            return static_cast<Short>(va_arg(*args_, Int));
        case Length::L:
            return va_arg(*args_, Long);
        case Length::Ll:
            return va_arg(*args_, Wide);
        case Length::Size:
            return va_arg(*args_, Size);
        default:
            return va_arg(*args_, Int);
        }
    }

    void Floating(const Spec& spec) {
        const double v = spec.length == Length::LongDouble ? static_cast<double>(va_arg(*args_, long double))
                                                           : va_arg(*args_, double);
        // Hexadecimal notation does not use the decimal digits made here, so it goes to the C
        // library with its flags and width.
        if (spec.conversion == 'a' || spec.conversion == 'A') {
            const char conversion[] = {spec.conversion, 0};
            return Delegated(spec, conversion, v);
        }
        std::string sign;
        // signbit also sees the sign of negative zero, which a comparison with 0 would miss.
        // FloatBody then works on the magnitude alone.
        if (std::signbit(v))
            sign = "-";
        else if (spec.plus)
            sign = "+";
        else if (spec.space)
            sign = " ";
        const std::string body = FloatBody(spec, std::fabs(v));
        const int pad = std::max(0, spec.width - static_cast<int>(sign.size() + body.size()));
        if (spec.left) {
            Append(sign + body);
            out_.append(pad, ' ');
        } else if (spec.zero && std::isfinite(v)) {
            // Zeros go between the sign and the digits: -2.5 with %06.1f gives -002.5. Infinity
            // and NaN do not come here and are padded with spaces.
            Append(sign);
            out_.append(pad, '0');
            Append(body);
        } else {
            out_.append(pad, ' ');
            Append(sign + body);
        }
    }

    // True when the argument of %c or %s is wide: the platform's rule for the format's character type.
    bool WideArgument(const Spec& spec) const {
        // An explicit length wins over the case of the letter, so %hs is narrow and %ls is wide in
        // both kinds of format.
        if (spec.length == Length::H || spec.length == Length::Hh)
            return false;
        if (spec.length == Length::L || spec.length == Length::Wide)
            return true;
        // Lower case means the format's own character type and upper case the other one: %S takes
        // narrow text in a wide format and wide text in a narrow one.
        const bool lower = spec.conversion == 'c' || spec.conversion == 's';
        return lower == (sizeof(Char) == sizeof(wchar_t));
    }

    void Character(const Spec& spec) {
        if (WideArgument(spec)) {
            // The view holds one character whatever its value, so a zero is not taken for the end
            // of the text.
            const wchar_t c = static_cast<wchar_t>(va_arg(*args_, wint_t));
            Padded(spec, Convert(std::wstring_view(&c, 1)));
        } else {
            const char c = static_cast<char>(va_arg(*args_, int));
            Padded(spec, Convert(std::string_view(&c, 1)));
        }
    }

    void String(const Spec& spec) {
        if (WideArgument(spec)) {
            // The precision limits the characters of the argument before they are converted, so it
            // does not count output bytes when wide text goes into a narrow format. A null pointer
            // prints as "(null)", cut by the precision as well.
            const wchar_t* s = va_arg(*args_, const wchar_t*);
            Padded(spec, s ? Convert(Limited(std::wstring_view(s), spec.precision))
                           : Convert(Limited(std::wstring_view(L"(null)"), spec.precision)));
        } else {
            const char* s = va_arg(*args_, const char*);
            Padded(spec, Convert(Limited(std::string_view(s ? s : "(null)"), spec.precision)));
        }
    }

    template <class View> static View Limited(View s, int precision) {
        // substr stops at the end of the text, so a precision longer than the text has no effect.
        return precision >= 0 ? s.substr(0, static_cast<std::size_t>(precision)) : s;
    }

    static std::basic_string<Char> Convert(std::wstring_view s) {
        // Equal sizes mean the format is wide and the text can be copied. Otherwise it goes
        // through the current ANSI code page, where a character the page lacks becomes '?'.
        if constexpr (sizeof(Char) == sizeof(wchar_t))
            return std::wstring(s);
        else
            return WideToAnsi(s);
    }

    static std::basic_string<Char> Convert(std::string_view s) {
        if constexpr (sizeof(Char) == sizeof(wchar_t))
            return AnsiToWide(s);
        else
            return std::string(s);
    }

    // The platform pads text on the left with zeros when the 0 flag is given, as it does numbers.
    void Padded(const Spec& spec, const std::basic_string<Char>& s) {
        // Measured after conversion, so the width counts characters of the output type, which are
        // bytes in a narrow format.
        const int pad = std::max(0, spec.width - static_cast<int>(s.size()));
        if (!spec.left)
            out_.append(pad, spec.zero ? '0' : ' ');
        out_ += s;
        if (spec.left)
            out_.append(pad, ' ');
    }

    // Widens character by character, which is enough for the ASCII signs, digits and letters the
    // number code produces.
    void Append(const std::string& ascii) { out_.append(ascii.begin(), ascii.end()); }

    // A pointer, so that arguments taken in one method are also gone for the others.
    va_list* args_;
    std::basic_string<Char> out_;
};

template <class Char> std::basic_string<Char> Run(const Char* format, va_list args) {
    if (!format)
        return {};
    // snprintf takes its decimal point from the thread's locale, so without this a %a conversion
    // could come out with a comma.
    CLocaleScope c;
    va_list copy;
    // The caller's list is left where it was. The copy is also a real va_list object, whereas a
    // parameter may have decayed to a pointer, so its address has the type Formatter expects.
    va_copy(copy, args);
    auto out = Formatter<Char>(&copy).Run(format);
    va_end(copy);
    return out;
}

} // namespace

std::wstring FormatV(const wchar_t* format, va_list args) {
    return Run(format, args);
}
std::string FormatV(const char* format, va_list args) {
    return Run(format, args);
}

std::wstring Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    auto out = Run(format, args);
    va_end(args);
    return out;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    auto out = Run(format, args);
    va_end(args);
    return out;
}

} // namespace text
