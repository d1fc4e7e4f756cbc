/*
 * Turns the ";" text into entries and back; joining what was split gives the same list, provided
 * that no entry is empty or contains a ";" itself.
 */
#include "app/config/links/long_range_list.h"

std::vector<std::wstring> SplitLongRangeList(const std::wstring& text) {
    std::vector<std::wstring> entries;
    std::size_t start = 0;
    // In "a;;b;" the second search starts at 2 and finds 2, so `found > start` fails and only "a"
    // is kept.
    for (std::size_t found = text.find(L';'); found != std::wstring::npos && found > start;
         found = text.find(L';', start)) {
        entries.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    return entries;
}

std::wstring JoinLongRangeList(const std::vector<std::wstring>& entries) {
    std::wstring text;
    for (const std::wstring& entry : entries)
        text += entry + L";";
    return text;
}
