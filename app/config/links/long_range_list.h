// The long-range device list as the settings keep it: one text, each entry followed by ";". Reading
// keeps only the pieces a ";" closes, and the first empty piece ends the list (the settings' own
// split rule), so "a;b" reads as "a" and "a;;b;" as "a".
#pragma once

#include <string>
#include <vector>

std::vector<std::wstring> SplitLongRangeList(const std::wstring& text);
std::wstring JoinLongRangeList(const std::vector<std::wstring>& entries);
