/*
 * Shared helpers for writing coordinate system text: one library-wide lock, name comparison,
 * number formatting, the composer and the message output. Text is gathered in a scratch array by
 * WktComposer, which goes on counting after the array is full, and Finish then copies all of it or
 * leaves an empty string. The message sink and the loading flag are process-wide and are touched
 * only under the lock.
 */
#include "coordinates/objects/tulm_internal.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

#include "coordinates/objects/axis_info.h"
#include "coordinates/objects/info_base.h"
#include "coordinates/objects/tulm_library.h"

namespace tulm {

// Created on first use, so it is ready even during static initialization. It must be recursive:
// ComposeSystem holds it while calling GetWKT on the axes, and a CTULMLibraryLock owner may call
// functions that lock again.
std::recursive_mutex& LibraryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// A tilde counts as the end of the name, so "Foo~1" equals "Foo". Otherwise the order is by
// character code.
int CompareNames(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        const unsigned long ca = *a == L'~' ? 0 : static_cast<unsigned long>(*a);
        const unsigned long cb = *b == L'~' ? 0 : static_cast<unsigned long>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

static wchar_t FoldAscii(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Only A to Z are folded, whatever the locale; other letters must match exactly.
bool EqualNoCase(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        if (FoldAscii(*a) != FoldAscii(*b))
            return false;
        if (*a == 0)
            return true;
    }
}

// The output needs room for 32 characters, terminator included. uselocale switches the calling
// thread only, so other threads keep their locale.
int FormatG15(double value, wchar_t* out) {
    // The program may run under any locale; WKT numbers always take the C locale's point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(cLocale);
    char narrow[40];
    int n = std::snprintf(narrow, sizeof narrow, "%.15G", value);
    uselocale(previous);
    if (n < 0)
        n = 0;
    if (n > 31)
        n = 31;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<wchar_t>(narrow[i]);
    out[n] = 0;
    return n;
}

void WktComposer::Put(wchar_t c) {
    // The length is counted in UTF-16 units, so a character above 0xFFFF counts as two while
    // taking one place in the array.
    m_Length16 += static_cast<unsigned long>(c) > 0xFFFF ? 2 : 1;
    if (m_Stored < WktBufferSize - 1)
        m_Scratch[m_Stored++] = c;
    else
        m_Overflow = true;
}

WktComposer& WktComposer::Text(const wchar_t* text) {
    if (text != nullptr)
        for (; *text != 0; ++text)
            Put(*text);
    return *this;
}

WktComposer& WktComposer::Number(double value) {
    wchar_t digits[32];
    // A negative zero (a negated zero rotation) reads back as 0: writing "-0" would make the text of
    // a system change across a read and write.
    FormatG15(value == 0.0 ? 0.0 : value, digits);
    return Text(digits);
}

WktComposer& WktComposer::Integer(int value) {
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%d", value);
    return Text(digits);
}

bool WktComposer::Fits(int limit) const {
    // The comparison is strict to leave room for the terminator: 2047 units fit a limit of 2048.
    return !m_Overflow && m_Length16 < limit;
}

wchar_t* WktComposer::Finish(wchar_t* buffer, int limit) const {
    if (buffer == nullptr || limit <= 0)
        return buffer;
    if (Fits(limit)) {
        for (int i = 0; i < m_Stored; ++i)
            buffer[i] = m_Scratch[i];
        buffer[m_Stored] = 0;
    } else {
        buffer[0] = 0;
    }
    return buffer;
}

wchar_t* ComposeSystem(const wchar_t* keyword, const wchar_t* name, std::initializer_list<const wchar_t*> parts,
                       const CTULMAxisInfo* axes, int axisCount, wchar_t* buffer, int limit) {
    Guard guard(LibraryMutex());
    wchar_t scratch[WktBufferSize];
    WktComposer wkt(scratch);
    wkt.Text(keyword).Text(L"[\"").Text(name).Text(L"\"");
    // A null part leaves an empty place between commas. Parts are read only now, so two of them
    // must not point to the same class buffer.
    for (const wchar_t* part : parts)
        wkt.Text(L",").Text(part);
    for (int i = 0; i < axisCount; ++i)
        wkt.Text(L",").Text(axes[i].GetWKT());
    wkt.Text(L"]");
    return wkt.Finish(buffer, limit);
}

static TULMMessageSink s_Sink = nullptr;

void ShowMessage(const wchar_t* text) {
    Guard guard(LibraryMutex());
    if (s_Sink != nullptr) {
        // The sink runs with the lock held, so other threads wait until it returns.
        s_Sink(text);
        return;
    }
    // Standard error takes UTF-8; the library links no text library, and the message is ASCII
    // anyway, so a plain encoder is enough.
    std::string utf8;
    for (const wchar_t* p = text; *p != 0; ++p) {
        unsigned long c = static_cast<unsigned long>(*p);
        // Surrogates and values past the Unicode range have no UTF-8 form and become U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            // For example, 0xE9 gives the bytes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    utf8 += '\n';
    std::fputs(utf8.c_str(), stderr);
}

} // namespace tulm

void TULMCopyText(wchar_t (&destination)[255], const wchar_t* source) {
    int units = 0;
    int i = 0;
    if (source != nullptr) {
        for (; source[i] != 0; ++i) {
            const int width = static_cast<unsigned long>(source[i]) > 0xFFFF ? 2 : 1;
            // Stops before a two-unit character that would be split at the limit: with 253 units
            // used, it is left out whole.
            if (units + width > 254)
                break;
            units += width;
            destination[i] = source[i];
        }
    }
    destination[i] = 0;
}

static bool s_PrjLoading = false;

void SetPrjLoading(bool loading) {
    tulm::Guard guard(tulm::LibraryMutex());
    s_PrjLoading = loading;
}

bool IsPrjLoading() {
    tulm::Guard guard(tulm::LibraryMutex());
    return s_PrjLoading;
}

// A null sink sends messages to standard error again.
void SetTULMMessageSink(TULMMessageSink sink) {
    tulm::Guard guard(tulm::LibraryMutex());
    tulm::s_Sink = sink;
}

void ShowTULMMessage(const wchar_t* text) {
    tulm::ShowMessage(text != nullptr ? text : L"");
}

// Lets a caller hold the lock across several calls, for instance until a returned text is copied.
CTULMLibraryLock::CTULMLibraryLock() {
    tulm::LibraryMutex().lock();
}

CTULMLibraryLock::~CTULMLibraryLock() {
    tulm::LibraryMutex().unlock();
}
