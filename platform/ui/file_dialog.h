// The framework's file open and save dialogs, on device paths (the files layer maps them). Filters
// are written as the platform's: "Survey Files (*.csv)|*.csv|All Files (*.*)|*.*||".
#pragma once

#include <string>

namespace ui {

// Asks for a file; true with the chosen device path, false when the user cancelled.
bool ChooseFile(bool save, const std::wstring& title, const std::wstring& filter, const std::wstring& defaultExt,
                const std::wstring& initialPath, std::wstring& chosenPath);
// The same, with the filter entry that was chosen (0 the first; -1 when a test's answer named none).
bool ChooseFile(bool save, const std::wstring& title, const std::wstring& filter, const std::wstring& defaultExt,
                const std::wstring& initialPath, std::wstring& chosenPath, int& filterIndex);

} // namespace ui
