/*
 * Builds device paths by cutting the program's path at its backslashes and adding fixed names.
 * Files beside the program need no disk access, whereas the three data folders are searched for on
 * the main store and then on storage cards each time they are asked for, as nothing is cached.
 */
#include "platform/files/device_folders.h"

#include "platform/files/file_find.h"
#include "platform/files/storage_cards.h"

namespace files {

std::wstring ProgramFile() {
    return kProgramFile;
}

std::wstring ProgramFolderOf(const std::wstring& programFile) {
    auto slash = programFile.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : programFile.substr(0, slash + 1);
}

std::wstring ProgramFolder() {
    return ProgramFolderOf(ProgramFile());
}

// Keeps just the nearest parent name: "\A\B\C\x.exe" gives "\B". For "\A\x.exe" the parent is
// empty, and so is the result.
std::wstring TopFolderOf(const std::wstring& programFile) {
    std::wstring folder = ProgramFolderOf(programFile);
    if (!folder.empty())
        folder.pop_back(); // the program folder without its backslash
    auto slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return {};
    std::wstring parent = folder.substr(0, slash);
    auto last = parent.find_last_of(L'\\');
    std::wstring name = last == std::wstring::npos ? parent : parent.substr(last + 1);
    return name.empty() ? std::wstring() : L"\\" + name;
}

std::wstring TopFolder() {
    return TopFolderOf(ProgramFile());
}

std::wstring BesideProgram(const std::wstring& name) {
    return ProgramFolder() + name;
}

std::wstring LanguageFolder() {
    return BesideProgram(L"Lang\\");
}
std::wstring GpxTemplateFile() {
    return BesideProgram(L"gpx.txt");
}
std::wstring MagneticModelFile() {
    return BesideProgram(L"WMM.COF");
}
std::wstring OsmRulesFile() {
    return BesideProgram(L"osm_rules.txt");
}
std::wstring PredefinedSystemsFile() {
    return BesideProgram(L"Predefined.csl");
}
std::wstring UserSystemsFile() {
    return BesideProgram(L"User.csl");
}

// On failure prefix is left untouched, so callers pass in an empty string and can use it either
// way.
bool FindOnMainStoreOrCards(const std::wstring& relativePattern, std::wstring& prefix) {
    std::wstring pattern = TopFolder() + relativePattern;
    if (!ListFiles(pattern).empty()) {
        prefix.clear();
        return true;
    }
    StorageCardFinder cards;
    std::wstring card;
    bool more = cards.First(card);
    // Stops after two cards even if the finder has more. A card named "Card" is searched with
    // "\Card" put before the whole main-store pattern.
    for (int tried = 0; more && tried < 2; ++tried, more = cards.Next(card)) {
        if (!ListFiles(L"\\" + card + pattern).empty()) {
            prefix = L"\\" + card;
            return true;
        }
    }
    return false;
}

std::wstring LibraryDataFolder() {
    std::wstring prefix;
    // The result is ignored on purpose: with no match prefix stays empty, which gives the
    // main-store path.
    FindOnMainStoreOrCards(L"\\Required Data\\Datum\\Nadcon\\*.los", prefix);
    return prefix + TopFolder() + L"\\Required Data";
}

std::wstring GeoidFolder() {
    std::wstring prefix;
    // Unlike the other two searches, a miss here returns an empty path, so callers must check for
    // it.
    if (!FindOnMainStoreOrCards(L"\\Geoids Data\\*.geo", prefix))
        return {};
    return prefix + TopFolder() + L"\\Geoids Data";
}

std::wstring VoiceBaseFolder() {
    std::wstring prefix;
    FindOnMainStoreOrCards(L"\\TTSBase\\*.dat", prefix);
    return prefix + TopFolder() + L"\\TTSBase\\";
}

} // namespace files
