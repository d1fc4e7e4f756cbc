/*
 * Converts between UTF-32 wide text and UTF-16LE bytes, and counts code units without building the
 * bytes. Both directions work unit by unit, low byte first whatever the host's byte order.
 */
#include "platform/text/utf16.h"

namespace text {

namespace {

void PutUnit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

// Needs i + 1 to be inside bytes. The unsigned casts keep a byte of 80 or more from being
// sign-extended.
char32_t Unit(std::string_view bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
}

bool IsHigh(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::string WideToUtf16Le(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size() * 2);
    for (wchar_t w : wide) {
        char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(w));
        if (c > 0x10FFFF)
            c = 0xFFFD;
        if (c >= 0x10000) {
            // U+1F600 leaves F600: its upper ten bits, 3D, give D83D and its lower ten, 200, give
            // DE00.
            c -= 0x10000;
            PutUnit(out, 0xD800 + (c >> 10));
            PutUnit(out, 0xDC00 + (c & 0x3FF));
        } else {
            PutUnit(out, c);
        }
    }
    return out;
}

std::wstring Utf16LeToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size() / 2 + 1);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = Unit(bytes, i);
        // The low half takes bytes i + 2 and i + 3, hence the bound.
        if (IsHigh(u) && i + 3 < bytes.size() && IsLow(Unit(bytes, i + 2))) {
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (Unit(bytes, i + 2) - 0xDC00));
            i += 2;
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    if (i < bytes.size())
        out += static_cast<wchar_t>(0xFFFD);
    return out;
}

std::size_t Utf16Length(std::wstring_view wide) {
    std::size_t units = 0;
    for (wchar_t w : wide) {
        const auto c = static_cast<std::make_unsigned_t<wchar_t>>(w);
        // A value above U+10FFFF counts as one unit because WideToUtf16Le writes U+FFFD for it.
        units += (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1;
    }
    return units;
}

} // namespace text
