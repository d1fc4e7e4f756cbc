/*
 * Formats each value as text and hands it to Place, which swaps it for the next placeholder and
 * moves the cursor behind it. Numbers and dates are formatted narrow and then widened. A double is
 * measured before it is written because its length is open, while dates and times fit fixed
 * buffers.
 */
#include "app/storage/axf/statement.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace SqlCompact {

namespace {

// Widens byte by byte, which is right only for ASCII; the callers pass formatted numbers, dates
// and times.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace

std::wstring EscapeText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == L'\'')
            out += L"''";
        else if (c == L'\n')
            out += L"\\n";
        else if (c == L'\0')
            out += L"\\0";
        else
            out += c;
    }
    return out;
}

std::wstring QuoteIdentifier(const std::wstring& name) {
    std::wstring out = L"\"";
    for (const wchar_t c : name) {
        out += c;
        if (c == L'"')
            out += L'"';
    }
    return out + L"\"";
}

void Statement::Place(const std::wstring& text) {
    const size_t at = text_.find(L'?', cursor_);
    if (at == std::wstring::npos)
        return;
    text_.replace(at, 1, text);
    cursor_ = at + text.size();
}

// to_string, not to_wstring: the wide form goes through swprintf, which shows in every feature read.
void Statement::BindInt(int32_t value) {
    Place(L"'" + Widen(std::to_string(value)) + L"'");
}

void Statement::BindDouble(double value) {
    // Digits enough for 15 significant ones behind the point; a negative precision takes %g's 6.
    const double digits = 15 + std::ceil(std::log10(std::fabs(value)));
    // For 123.45 the logarithm 2.09 rounds up to 3, which gives 18 digits. The logarithm of 0 is
    // minus infinity, and converting that to int would be undefined, so it takes -1 instead.
    const int precision = std::isfinite(digits) ? static_cast<int>(digits) : -1;
    std::string text;
    const int length = std::snprintf(nullptr, 0, "%.*g", precision, value);
    if (length > 0) {
        // One character more for the terminator snprintf writes, cut off again below.
        text.resize(static_cast<size_t>(length) + 1);
        std::snprintf(text.data(), text.size(), "%.*g", precision, value);
        text.resize(static_cast<size_t>(length));
    }
    Place(L"'" + Widen(text) + L"'");
}

void Statement::BindDate(int16_t year, uint16_t month, uint16_t day) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "'%04d-%02u-%02u'", year, month, day);
    Place(Widen(buffer));
}

void Statement::BindTime(uint16_t hour, uint16_t minute, uint16_t second) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "'%02u:%02u:%02u'", hour, minute, second);
    Place(Widen(buffer));
}

void Statement::BindTimestamp(int16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                              uint16_t second) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "'%04d-%02u-%02u %02u:%02u:%02u'", year, month, day, hour, minute, second);
    Place(Widen(buffer));
}

} // namespace SqlCompact
