/*
 * Turns the files found in the geoid folder into list entries, skipping directories and cutting
 * the extension from each name.
 */
#include "app/coordsys/geoid_list.h"

#include "app/coordsys/system_names.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_find.h"

namespace coordsys {

std::wstring GeoidEntryName(const std::wstring& fileName) {
    // Only one spelling is taken out: "a.geo.GEO" becomes "a.GEO", and "a.Geo" matches neither and
    // stays whole.
    if (fileName.find(L".geo") != std::wstring::npos)
        return ReplaceAll(fileName, L".geo", L"");
    return ReplaceAll(fileName, L".GEO", L"");
}

std::vector<std::wstring> GeoidFileEntries() {
    std::vector<std::wstring> entries;
    const std::wstring folder = files::GeoidFolder();
    if (folder.empty())
        return entries;
    for (const files::FindData& found : files::ListFiles(folder + L"\\*.geo"))
        if ((found.attributes & files::kAttributeDirectory) == 0)
            entries.push_back(GeoidEntryName(found.name));
    return entries;
}

} // namespace coordsys
