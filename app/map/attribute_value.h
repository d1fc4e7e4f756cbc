// One attribute value slot. The field's type decides which member is meaningful; the members
// overlap. Text holds at most 250 characters: every writer copies at most 250 and stores a
// terminator at index 250. A feature's values travel as an array of kAttributeSlots slots, slot k
// holding field k, always owned by the caller; storages leave slots beyond their field count
// untouched.
#pragma once

#include <string_view>

inline constexpr int kAttributeSlots = 50;
inline constexpr int kAttributeTextLength = 250;

union AttributeValue {
    wchar_t text[kAttributeTextLength + 2]; // type 0
    double number;                          // type 1
    unsigned char logical;                  // type 2: 0 no, any other value yes; writers store 1
    int date[3];                            // type 3: day, month, year
    int dateTime[6];                        // type 4: day, month, year, hour, minute, second
    int time[3];                            // type 5: second, minute, hour (smallest first)
};

// The values of one feature.
using AttributeValues = AttributeValue[kAttributeSlots];

// Copies at most 250 characters of `text` into the slot, terminated (a shorter text ends at its
// own terminator; index 250 always holds one).
void SetAttributeText(AttributeValue& value, std::wstring_view text);
// A day, month, year that counts as a date: month 1 to 12, day 1 to 31, year 1900 or later. The
// forms show any other as empty text.
bool IsValidAttributeDate(const int date[3]);
