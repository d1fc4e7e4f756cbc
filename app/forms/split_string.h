// Splitting the settings' delimited lists ("a;b;"), as the forms and the document read them.
#pragma once

#include <string>
#include <vector>

// Appends the pieces of `text` that a delimiter closes; the first empty piece ends the split and
// text after the last delimiter is dropped. Returns the list's size afterwards.
int SplitString(std::vector<std::wstring>& list, const std::wstring& text, wchar_t delimiter);
