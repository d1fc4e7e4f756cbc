/*
 * Knows one folder, Startup, and looks it up or creates it; path is written only on success.
 */
#include "platform/shell/special_folders.h"

#include "platform/files/file_ops.h"

namespace shell {

bool GetSpecialFolderPath(int csidl, std::wstring& path, bool create) {
    if (csidl != kCsidlStartup)
        return false;
    const std::wstring folder = L"\\Windows\\StartUp";
    if (!files::FolderExists(folder) && !(create && files::CreateFolders(folder)))
        return false;
    path = folder;
    return true;
}

} // namespace shell
