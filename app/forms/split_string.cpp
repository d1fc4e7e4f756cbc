/*
 * Walks from delimiter to delimiter: "a;b;;c" adds "a" and "b", then stops at index 4, where found
 * equals start.
 */
#include "app/forms/split_string.h"

int SplitString(std::vector<std::wstring>& list, const std::wstring& text, wchar_t delimiter) {
    std::size_t start = 0;
    std::size_t found = text.find(delimiter);
    while (found != std::wstring::npos && found > start) {
        list.push_back(text.substr(start, found - start));
        start = found + 1;
        found = text.find(delimiter, start);
    }
    return static_cast<int>(list.size());
}
