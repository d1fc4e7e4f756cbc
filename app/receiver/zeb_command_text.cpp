/*
 * Builds the text that goes to the receiver. FormatC and CommandText pass their arguments to
 * Formatted, which prints under the C locale into a bounded buffer, and CommandText then adds CR
 * LF. The position fields split a value with DegreesMinutes and take the hemisphere from its sign.
 * The two CommandField overloads check the whole text before they write the output, so a refused
 * text leaves it untouched.
 */
#include "app/receiver/zeb_command_text.h"

#include "platform/text/code_page.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace zeb {

namespace {

constexpr std::size_t kCommandBuffer = 1024; // the command, CR LF and the terminator

std::string Formatted(const char* format, va_list args) {
    // Created once and kept for the life of the program. uselocale switches the calling thread
    // only, so other threads keep their locale while this one formats.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(cLocale);
    char buffer[kCommandBuffer];
    const int n = std::vsnprintf(buffer, sizeof buffer - 2, format, args);
    uselocale(previous);
    // vsnprintf returns the length the full text would have had, so a 1500-character result is
    // clamped to the 1021 characters really written. A formatting error gives an empty string.
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 3));
}

// Degrees and minutes of an absolute value, the minutes as they will be written.
void DegreesMinutes(double value, int& degrees, double& minutes) {
    const double a = std::fabs(value);
    degrees = static_cast<int>(a);
    minutes = (a - degrees) * 60.0;
    // Written with seven decimals, 59.99999999 would read 60.0000000: carry it.
    if (std::round(minutes * 1e7) >= 60.0 * 1e7) {
        // Example: 47.9999999999 leaves 59.999999994 minutes, which would print as 60.0000000, so
        // it becomes 48 degrees and 0 minutes.
        ++degrees;
        minutes = 0;
    }
}

bool Forbidden(unsigned ch) {
    return ch == ',' || ch == '*' || ch == '$' || ch == '\r' || ch == '\n' || ch == 0;
}

} // namespace

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Formatted(format, args);
    va_end(args);
    return text;
}

std::string CommandText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = Formatted(format, args);
    va_end(args);
    return text + "\r\n";
}

const char* PortLetter(int index, std::initializer_list<int> accepted) {
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "A", "H", "A",
                                           "M", "O", "A", "A", "A", "A", "T", "U"};
    if (index < 0 || index > 16 || std::find(accepted.begin(), accepted.end(), index) == accepted.end())
        return "A";
    return kLetters[index];
}

std::string LatitudeField(double value) {
    int d = 0;
    double m = 0;
    DegreesMinutes(value, d, m);
    // Width 10 zero-pads the minutes to two digits, the point and seven decimals: -33.5 gives
    // "3330.0000000,S".
    return FormatC("%02d%010.7lf,%s", d, m, value < 0 ? "S" : "N");
}

std::string LongitudeField(double value) {
    int d = 0;
    double m = 0;
    DegreesMinutes(value, d, m);
    return FormatC("%03d%010.7lf,%s", d, m, value < 0 ? "W" : "E");
}

bool CommandField(const std::wstring& value, std::size_t maxBytes, const wchar_t* label, std::string& out,
                  std::wstring& reason) {
    for (wchar_t ch : value) {
        if (Forbidden(static_cast<unsigned>(ch))) {
            reason = std::wstring(label) + L" cannot contain a comma, \"*\", \"$\", a line break or a NUL character.";
            return false;
        }
    }
    out = text::WideToAnsi(value);
    // The limit counts bytes after the conversion, not wide characters.
    if (out.size() > maxBytes)
        out.resize(maxBytes);
    return true;
}

bool CommandField(const std::string& value, std::size_t maxBytes, const wchar_t* label, std::string& out,
                  std::wstring& reason) {
    for (char ch : value) {
        if (Forbidden(static_cast<unsigned char>(ch))) {
            reason = std::wstring(label) + L" cannot contain a comma, \"*\", \"$\", a line break or a NUL character.";
            return false;
        }
    }
    out = value.substr(0, maxBytes);
    return true;
}

} // namespace zeb
