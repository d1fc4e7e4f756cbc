/*
 * Writes text and checks dates in single attribute slots; the date test looks at each number
 * alone, so 31 February counts as a date.
 */
#include "app/map/attribute_value.h"

#include <algorithm>

void SetAttributeText(AttributeValue& value, std::wstring_view text) {
    const size_t length = std::min(text.size(), static_cast<size_t>(kAttributeTextLength));
    std::copy_n(text.data(), length, value.text);
    value.text[length] = L'\0';
    value.text[kAttributeTextLength] = L'\0';
}

bool IsValidAttributeDate(const int date[3]) {
    return date[1] >= 1 && date[1] <= 12 && date[0] >= 1 && date[0] <= 31 && date[2] >= 1900;
}
