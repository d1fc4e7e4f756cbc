// The program's version texts, from the version block of its own resource module: each translation
// of the block (language, code page) names a string block "%04x%04x", and the last translation
// whose block holds the key gives the text.
#pragma once

#include <string>

namespace ui {
class ResourceModule;
}

// The text of `key` in the program's module; empty when no translation holds it.
std::wstring GetFileVersionString(const std::wstring& key);
// The same in a given module (the program's module is one).
std::wstring GetFileVersionString(const ui::ResourceModule* module, const std::wstring& key);
// "FileVersion" of the program's module.
std::wstring GetProgramFileVersion();
