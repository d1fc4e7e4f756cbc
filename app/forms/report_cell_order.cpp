/*
 * Orders cell texts by rank first and, within a rank, by value or by character code.
 * CompareReportCells takes the rank from ReadsAsNumber and calls CellNumber only when both cells
 * are numbers.
 */
#include "app/forms/report_cell_order.h"

#include <charconv>
#include <cmath>

bool ReadsAsNumber(const std::wstring& text) {
    if (text.empty())
        return false;
    bool point = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if ((c >= L'0' && c <= L'9') || c == L'+')
            continue;
        // A lone "-" falls through to the rejection below and so ranks as text.
        if (c == L'-' && i == 0 && text.size() >= 2)
            continue;
        if (c == L'.' && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

// An inner "+" passes ReadsAsNumber but ends the reading here, so "12+5" counts as 12.
double CellNumber(const std::wstring& text) {
    // As the C library reads a number: an optional sign, digits, a point, digits; the rest ignored.
    std::string number;
    size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        number += static_cast<char>(text[i++]);
    bool digits = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, digits = true)
        number += static_cast<char>(text[i]);
    if (i < text.size() && text[i] == L'.') {
        number += '.';
        for (++i; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, digits = true)
            number += static_cast<char>(text[i]);
    }
    if (!digits)
        return 0.0;
    double value = 0.0;
    // from_chars takes a leading minus but not a plus, so the plus is stepped over.
    const size_t start = number[0] == '+' ? 1 : 0;
    if (std::from_chars(number.data() + start, number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range) {
        // Too many digits for a double: an integer part beyond every finite value, or a fraction
        // below the smallest one.
        const bool large = number.find_first_of("123456789") < number.find('.');
        // from_chars leaves the value untouched when out of range, so it is set here. Without a
        // point, find gives npos and a nonzero digit anywhere counts as the integer part.
        value = large ? HUGE_VAL : 0.0;
        if (number[0] == '-')
            value = -value;
    }
    return value;
}

namespace {
// 0 empty, 1 number, 2 text.
int Rank(const std::wstring& text) {
    return text.empty() ? 0 : ReadsAsNumber(text) ? 1 : 2;
}
} // namespace

int CompareReportCells(const std::wstring& a, const std::wstring& b) {
    const int ra = Rank(a), rb = Rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        // By value "9" comes before "10", which character code would reverse.
        const double x = CellNumber(a), y = CellNumber(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
