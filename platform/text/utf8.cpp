/*
 * Converts between UTF-32 wide text and UTF-8 bytes, writing U+FFFD for what is not valid instead
 * of failing. The encoder replaces bad values before AppendUtf8 sees them. The decoder takes the
 * length and the range of the second byte from the lead byte, then adds six bits per continuation
 * byte.
 */
#include "platform/text/utf8.h"

namespace text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c) {
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// Does not check c, so the caller must pass a scalar value. U+20AC splits into 2, 02 and 2C and
// gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string WideToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(w));
        AppendUtf8(out, IsScalar(c) ? c : kReplacement);
    }
    return out;
}

// Decodes by the Unicode "maximal subpart" rule: a malformed sequence is replaced by one U+FFFD per
// maximal prefix of a valid sequence, so a truncated character costs one replacement, not one per byte.
std::wstring Utf8ToWide(std::string_view utf8) {
    std::wstring out;
    Utf8ToWide(utf8, out);
    return out;
}

void Utf8ToWide(std::string_view utf8, std::wstring& out) {
    out.clear();
    // Each round of the loop uses at least one byte and adds one character, so this is enough
    // room.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        // C0 and C1 could only start overlong forms of ASCII, so they go to the last branch with
        // stray continuation bytes and F5 to FF.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            c = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0; // overlong
            if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90; // overlong
            if (b == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            // Only the second byte has a narrowed range: E0 80 is refused here, while E0 A0 goes
            // on.
            const unsigned char lower = k == 0 ? lo : 0x80;
            const unsigned char upper = k == 0 ? hi : 0xBF;
            if (j >= n || p[j] < lower || p[j] > upper) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[j] & 0x3F);
        }
        out += static_cast<wchar_t>(ok ? c : kReplacement);
        // On failure j stands at the byte that did not fit, which is left for the next round
        // because it may start a character: F0 9F 98 z gives one U+FFFD and then z.
        i = j;
    }
}

} // namespace text
