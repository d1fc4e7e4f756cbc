/*
 * Turns the dialog's lists and selections into plain strings and back, with no state of its own. A
 * location is a display name until SaveLocationPath makes it a path with a trailing backslash;
 * SaveFolders and SavePathName append to that path directly and rely on the backslash.
 * SplitSaveStart goes the other way, from a path to the names to be selected.
 */
#include "app/forms/save_dialog_rules.h"

#include "platform/files/file_find.h"
#include "platform/files/storage_cards.h"

namespace {

// The pieces between bars, runs of bars counting as one.
std::vector<std::wstring> Pieces(const std::wstring& text, wchar_t bar) {
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    // For "a||b" the pieces are "a" and "b": the empty stretch between the bars is skipped. A
    // start equal to the length finds no bar and adds nothing, and the step past the end stops the
    // loop.
    while (start <= text.size()) {
        std::size_t end = text.find(bar, start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::wstring ExtensionOf(const std::vector<std::wstring>& pieces, std::size_t index) {
    // The first character of the pattern, the star, is dropped. An index past the end gives an
    // empty extension, which covers a last name without a pattern.
    return index < pieces.size() && !pieces[index].empty() ? pieces[index].substr(1) : std::wstring();
}

} // namespace

std::vector<SaveType> ParseSaveTypes(const std::wstring& list) {
    const std::vector<std::wstring> pieces = Pieces(list, L'|');
    std::vector<SaveType> types;
    // An entry is added even for an empty list, so the result is never empty. "Text|*.txt|Data"
    // gives Text with ".txt" and Data with no extension.
    types.push_back({pieces.empty() ? std::wstring() : pieces[0], ExtensionOf(pieces, 1)});
    for (std::size_t name = 2; name < pieces.size(); name += 2)
        types.push_back({pieces[name], ExtensionOf(pieces, name + 1)});
    return types;
}

bool IsValidSaveName(const std::wstring& name) {
    return !name.empty() && name.find_first_of(kDisallowedNameCharacters) == std::wstring::npos && name != L"." &&
           name != L"..";
}

std::vector<std::wstring> SaveLocations(const std::wstring& mainMemory) {
    // Main memory is always entry 0, which DefaultSaveLocation falls back to when there is no
    // card.
    std::vector<std::wstring> locations{mainMemory};
    files::StorageCardFinder cards;
    std::wstring card;
    for (bool found = cards.First(card); found; found = cards.Next(card))
        locations.push_back(card);
    return locations;
}

int DefaultSaveLocation(const std::vector<std::wstring>& locations, const std::wstring& mainMemory) {
    for (std::size_t i = 0; i < locations.size(); ++i)
        if (locations[i] != mainMemory)
            return static_cast<int>(i);
    return 0;
}

std::wstring SaveLocationPath(const std::wstring& location, const std::wstring& mainMemory,
                              const std::wstring& documentsFolder) {
    if (location == mainMemory)
        return documentsFolder + L"\\";
    return L"\\" + location + L"\\";
}

std::vector<std::wstring> SaveFolders(const std::wstring& locationPath) {
    std::vector<std::wstring> folders;
    // The search pattern matches files as well, so only entries with the directory attribute are
    // kept; the two dot entries are not folders below the location.
    for (const files::FindData& entry : files::ListFiles(locationPath + L"*"))
        if ((entry.attributes & files::kAttributeDirectory) != 0 && entry.name != L"." && entry.name != L"..")
            folders.push_back(entry.name);
    return folders;
}

SaveStart SplitSaveStart(const std::wstring& initialFolder, const std::wstring& mainMemory,
                         const std::wstring& documentsFolder) {
    SaveStart start;
    // This check must come first, since substr(1) on an empty string throws. A path of one
    // character passes it but leaves no pieces, and both results stay empty.
    if (initialFolder.empty())
        return start;
    const std::vector<std::wstring> pieces = Pieces(initialFolder.substr(1), L'\\');
    if (pieces.empty())
        return start;
    // A piece never contains a backslash, so a documents folder written with a leading one can
    // match only in this bare form. With "\My Documents", the path "\My Documents\Jobs\Old" gives
    // main memory and Jobs; the deeper level is ignored.
    const std::wstring bareDocuments =
        !documentsFolder.empty() && documentsFolder[0] == L'\\' ? documentsFolder.substr(1) : documentsFolder;
    start.location = pieces[0] == documentsFolder || pieces[0] == bareDocuments ? mainMemory : pieces[0];
    if (pieces.size() > 1)
        start.folder = pieces[1];
    return start;
}

std::wstring SavePathName(const std::wstring& locationPath, const std::wstring& folder, const std::wstring& name,
                          const std::wstring& extension) {
    // "\Card\", "Jobs", "Plan" and ".csv" give "\Card\Jobs\Plan.csv".
    std::wstring path = locationPath;
    if (!folder.empty())
        path += folder + L"\\";
    return path + name + extension;
}
