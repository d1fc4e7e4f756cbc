// The rules of the new-file dialog that need no window: its type list, the name check, the
// locations (main memory and the storage cards), the folders offered below a location, the initial
// folder path and the full path the dialog hands back. Paths are device paths.
#pragma once

#include <string>
#include <vector>

struct SaveType {
    std::wstring name;
    std::wstring extension; // with its leading dot; empty for a name without a pattern
};

// A '|'-separated list read in pairs of a name and a pattern ("*.csv" gives ".csv"); runs of '|'
// count as one. The first pair is always taken; after it, pairs while a further name is found.
std::vector<SaveType> ParseSaveTypes(const std::wstring& list);

// The characters no file or folder name may hold.
inline constexpr const wchar_t* kDisallowedNameCharacters = L"\\/:*?\"<>|";
// Not empty, none of the disallowed characters, and neither "." nor "..", which name the folder
// itself and its parent and would put the file outside the chosen location.
bool IsValidSaveName(const std::wstring& name);

// The locations in list order: `mainMemory` (the display name of the main store), then every
// storage card; and the one selected at first: the first card when there is one.
std::vector<std::wstring> SaveLocations(const std::wstring& mainMemory);
int DefaultSaveLocation(const std::vector<std::wstring>& locations, const std::wstring& mainMemory);

// The folder a location stands for, with a trailing backslash: the documents folder for main
// memory, "\<card>\" for a card.
std::wstring SaveLocationPath(const std::wstring& location, const std::wstring& mainMemory,
                              const std::wstring& documentsFolder);
// The folders directly below a location path, in the order the search gives them.
std::vector<std::wstring> SaveFolders(const std::wstring& locationPath);

// An initial folder path cut at its backslashes after its first character: the location (main
// memory when the piece is the documents folder, with or without its leading backslash) and the
// folder below it, empty when there is none.
struct SaveStart {
    std::wstring location;
    std::wstring folder;
};
SaveStart SplitSaveStart(const std::wstring& initialFolder, const std::wstring& mainMemory,
                         const std::wstring& documentsFolder);

// Location path, then the folder and a backslash (none for an empty folder), the name and the
// extension.
std::wstring SavePathName(const std::wstring& locationPath, const std::wstring& folder, const std::wstring& name,
                          const std::wstring& extension);
