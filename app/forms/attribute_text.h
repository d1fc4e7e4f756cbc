// The texts of attribute values as the forms show them, and the kinds of text field that the forms
// tell apart by the field's name. The attribute page, the attribute list and the feature form all
// show a value through AttributeCellText, so a value reads the same in each.
#pragma once

#include "app/map/attribute_value.h"

#include <string>

// A number with its integer digits and the field's decimals: "%.*g" with a precision of the count
// of integer digits (floor(log10|v|) + 1, and 1 for 0) plus `decimals`, at least 1. So 0 is "0",
// 0.5 with 3 decimals "0.5", 1234.5678 with 2 decimals "1234.57" and 100 with none "100" (the
// rounding-up count of digits, ceil(log10|v|), gave "1e+02" there and no count at all for 0).
std::wstring NumericAttributeText(double value, int decimals);

// Reads a stored time text with "%2d:%2d:%2d" (hours, minutes, seconds); true only when all three
// were read. The numbers are not range-checked: "99:-5:7" reads.
bool ReadTimeText(const wchar_t* text, int& hours, int& minutes, int& seconds);

// How the two views write a time slot: the attribute page zero-pads ("07:05:09"), the attribute
// list pads with blanks (" 7: 5: 9").
enum class TimeCellStyle { ZeroPadded, BlankPadded };

// The words a cell may show, from the loaded language.
struct AttributeWords {
    std::wstring yes = L"Yes";
    std::wstring no = L"No";
};

// The text of a value of field type `type` (0 text, 1 numeric, 2 yes/no, 3 date, 4 date and time,
// 5 time). A date, or the date of a date and time, shows only when IsValidAttributeDate holds and
// the day exists (31 April does not); as "%x", and "%c" with the time, in the user's locale. Any
// other type gives an empty text.
std::wstring AttributeCellText(int type, const AttributeValue& value, int decimals, TimeCellStyle style,
                               const AttributeWords& words);

// The kinds of text field by name, compared with the loaded language's words: Image is the word
// for "Picture" itself or followed by exactly two characters reading (as _wtol reads) 1 to 4
// ("Picture 1", "Picture04"); Voice the word for "Sound"; Time the word for "Time".
enum class TextFieldKind { Plain, Image, Voice, Time };
struct FieldKindWords {
    std::wstring picture = L"Picture";
    std::wstring sound = L"Sound";
    std::wstring time = L"Time";
};
bool IsPictureName(const std::wstring& fieldName, const std::wstring& pictureWord);
TextFieldKind TextFieldKindByName(const std::wstring& fieldName, const FieldKindWords& words);
