/*
 * Looks a key up in the version block of a module; the shorter forms supply the program's own
 * module or the key.
 */
#include "app/forms/program_version.h"

#include "platform/ui/resources.h"

#include <sstream>

std::wstring GetFileVersionString(const ui::ResourceModule* module, const std::wstring& key) {
    std::wstring result;
    if (module == nullptr)
        return result;
    // As the platform's version query: each translation's string block, the last holding the key.
    std::wistringstream translations(module->VersionValue(L"\\VarFileInfo\\Translation"));
    std::wstring translation;
    while (translations >> translation) {
        const std::wstring path = L"\\StringFileInfo\\" + translation + L"\\" + key;
        // Testing for presence keeps an earlier text when a later block lacks the key, though a
        // later block holding an empty value does replace it.
        if (module->version.count(path) != 0)
            result = module->VersionValue(path);
    }
    return result;
}

std::wstring GetFileVersionString(const std::wstring& key) {
    return GetFileVersionString(ui::ProgramResources(), key);
}

std::wstring GetProgramFileVersion() {
    return GetFileVersionString(L"FileVersion");
}
