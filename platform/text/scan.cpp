/*
 * Reads fields out of text by a scanf-style format, wide or narrow. Scan gathers its arguments and
 * hands them to Run, which has Translate rewrite the format and then calls the C library through
 * the ScanV overload for the character type. The library stores straight through the caller's
 * pointers, so the rewritten format must keep the target types and their order.
 */
#include "platform/text/scan.h"

#include "platform/text/c_locale.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

namespace text {

namespace {

// Rewrites a format in the platform's rules into glibc's, where a wide format's %s stores narrow characters.
template <class Char> std::basic_string<Char> Translate(const Char* format) {
    constexpr bool wideFormat = sizeof(Char) == sizeof(wchar_t);
    std::basic_string<Char> out;
    const Char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        // Copied as a pair, so that the second '%' does not start a conversion of its own.
        if (*p == '%') {
            out += *p++;
            continue;
        }
        if (*p == '*')
            out += *p++;
        while (*p >= '0' && *p <= '9')
            out += *p++;
        // 0: no size for the text conversions, 'h' narrow, 'l' wide.
        char textSize = 0;
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            out += 'l', out += 'l', p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            // Dropped, as a conversion without a size already stores an int: %I32d becomes %d.
            p += 3;
        } else if (*p == 'w') {
            textSize = 'l', ++p;
        } else if (*p == 'h' && p[1] != 'h') {
            textSize = 'h', ++p;
        } else if (*p == 'l' && p[1] != 'l') {
            textSize = 'l', ++p;
        } else {
            while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'q') {
                out += *p++;
            }
        }
        const Char c = *p;
        const bool text = c == 's' || c == 'c' || c == '[' || c == 'S' || c == 'C';
        if (!text) {
            // The size was held back until the conversion was known; %hd and %lf get theirs again
            // here.
            if (textSize)
                out += static_cast<Char>(textSize);
            continue; // the conversion character is copied by the loop
        }
        // Without a size, the letter's case and the format decide: in a wide format %s becomes %ls
        // and %S becomes %s.
        bool wideTarget;
        if (textSize)
            wideTarget = textSize == 'l';
        else
            wideTarget = (c == 'S' || c == 'C') != wideFormat;
        // glibc stores wide characters only with 'l', in either kind of format.
        if (wideTarget)
            out += 'l';
        out += static_cast<Char>(c == 'S' ? 's' : c == 'C' ? 'c' : c);
        ++p;
        if (c == '[') {
            if (*p == '^')
                out += *p++;
            // A ']' directly after '[' or '[^' belongs to the set, so it is copied before the
            // search for the closing one.
            if (*p == ']')
                out += *p++;
            while (*p && *p != ']')
                out += *p++;
            if (*p)
                out += *p++;
        }
    }
    return out;
}

int ScanV(const wchar_t* input, const wchar_t* format, va_list args) {
    return std::vswscanf(input, format, args);
}
int ScanV(const char* input, const char* format, va_list args) {
    return std::vsscanf(input, format, args);
}

template <class Char> int Run(const Char* input, const Char* format, va_list args) {
    if (!input || !format)
        return -1;
    const auto translated = Translate(format);
    // Must stand until ScanV returns, since the library reads the decimal point by the current
    // locale.
    CLocaleScope c;
    return ScanV(input, translated.c_str(), args);
}

} // namespace

int Scan(const wchar_t* input, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = Run(input, format, args);
    va_end(args);
    return n;
}

int Scan(const char* input, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = Run(input, format, args);
    va_end(args);
    return n;
}

} // namespace text
