/*
 * Turns attribute slots into the texts shown on the forms, reads a time text back into numbers and
 * sorts text fields by name. AttributeCellText picks the slot that belongs to the field type and
 * passes numbers to NumericAttributeText and dates through ShownDate. The functions keep no state,
 * so they can be called in any order.
 */
#include "app/forms/attribute_text.h"

#include "app/forms/ole_date.h"
#include "platform/text/date_time_text.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"
#include "platform/text/scan.h"

#include <cmath>

std::wstring NumericAttributeText(double value, int decimals) {
    int integerDigits = 1;
    // Zero and non-finite values skip the logarithm, whose result could not be converted to an
    // int, and count as one digit.
    if (std::isfinite(value) && value != 0) {
        const double digits = std::floor(std::log10(std::fabs(value))) + 1;
        // |v| within the doubles' range keeps digits between -323 and 309.
        integerDigits = static_cast<int>(digits);
    }
    // For 0.05 with 2 decimals the digit count is floor(-1.3) + 1 = -1, so the precision is 1 and
    // the text "0.05". For 0.004 it is -2 + 2 = 0, raised to 1, which gives "0.004". The %g format
    // drops trailing zeros: 2.5 with 2 decimals stays "2.5".
    int precision = integerDigits + (decimals > 0 ? decimals : 0);
    if (precision < 1)
        precision = 1;
    return text::Format(L"%.*g", precision, value);
}

// The results are written only after all three numbers were read, so a failed read leaves the
// caller's values as they were.
bool ReadTimeText(const wchar_t* stored, int& hours, int& minutes, int& seconds) {
    int h = 0, m = 0, s = 0;
    if (stored == nullptr || text::Scan(stored, L"%2d:%2d:%2d", &h, &m, &s) != 3)
        return false;
    hours = h;
    minutes = m;
    seconds = s;
    return true;
}

namespace {

// The date slot's calendar day, when the forms show it.
bool ShownDate(const int* dayMonthYear, int hour, int minute, int second, text::DateTimeParts& parts) {
    if (!IsValidAttributeDate(dayMonthYear))
        return false;
    double date = 0;
    // Only the success of the conversion matters here; the converted date is not used. The time is
    // passed on to the parts without a check.
    if (!OleDateFromParts(OleDateParts{dayMonthYear[2], dayMonthYear[1], dayMonthYear[0], 0, 0, 0}, date))
        return false;
    parts = text::DateTimeParts{dayMonthYear[2], dayMonthYear[1], dayMonthYear[0], hour, minute, second};
    return true;
}

} // namespace

std::wstring AttributeCellText(int type, const AttributeValue& value, int decimals, TimeCellStyle style,
                               const AttributeWords& words) {
    text::DateTimeParts parts;
    switch (type) {
    case 0: {
        // The whole slot is copied and then cut at the first terminator. A slot filled to its last
        // character has none, find gives npos, and the full text is kept.
        std::wstring cell(value.text, kAttributeTextLength);
        return cell.substr(0, cell.find(L'\0'));
    }
    case 1:
        return NumericAttributeText(value.number, decimals);
    case 2:
        return value.logical != 0 ? words.yes : words.no;
    case 3:
        return ShownDate(value.date, 0, 0, 0, parts) ? text::FormatLocaleDateTime(L'x', parts) : std::wstring();
    case 4:
        return ShownDate(value.dateTime, value.dateTime[3], value.dateTime[4], value.dateTime[5], parts)
                   ? text::FormatLocaleDateTime(L'c', parts)
                   : std::wstring();
    case 5:
        // The time slot is stored seconds first, unlike the date and time slot, whose hour, minute
        // and second are entries 3 to 5.
        return text::Format(style == TimeCellStyle::ZeroPadded ? L"%02d:%02d:%02d" : L"%2d:%2d:%2d", value.time[2],
                            value.time[1], value.time[0]);
    default:
        return {};
    }
}

bool IsPictureName(const std::wstring& fieldName, const std::wstring& pictureWord) {
    if (fieldName.compare(0, pictureWord.size(), pictureWord) != 0)
        return false;
    if (fieldName.size() == pictureWord.size())
        return true;
    if (fieldName.size() != pictureWord.size() + 2)
        return false;
    // "Picture 3" leaves " 3", which reads as 3 and passes; "Picture12" reads as 12 and fails.
    // "Picture3" was already refused above, having one character after the word instead of two.
    const int number = text::Atol(fieldName.c_str() + pictureWord.size());
    return number >= 1 && number <= 4;
}

TextFieldKind TextFieldKindByName(const std::wstring& fieldName, const FieldKindWords& words) {
    if (IsPictureName(fieldName, words.picture))
        return TextFieldKind::Image;
    if (fieldName == words.sound)
        return TextFieldKind::Voice;
    if (fieldName == words.time)
        return TextFieldKind::Time;
    return TextFieldKind::Plain;
}
