#include "app/forms/program_version.h"

#include "platform/text/format.h"
#include "platform/ui/resources.h"

std::wstring GetFileVersionString(const ui::ResourceModule* module, const std::wstring& key) {
    std::wstring result;
    if (module == nullptr)
        return result;
    for (const auto& [language, codePage] : module->versionTranslations)
        if (const std::wstring* value = module->FindVersionString(text::Format(L"%04x%04x", language, codePage), key))
            result = *value;
    return result;
}

std::wstring GetFileVersionString(const std::wstring& key) {
    return GetFileVersionString(ui::ProgramResources(), key);
}

std::wstring GetProgramFileVersion() {
    return GetFileVersionString(L"FileVersion");
}
