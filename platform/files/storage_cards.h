// Storage cards: the folders of the device root whose names begin with "Storage Card" (compared
// without regard to case), in name order, as the device's first-card/next-card enumeration gives
// them. A card may be a symbolic link to a mounted medium.
#pragma once

#include <string>
#include <vector>

namespace files {

// The card folder names ("Storage Card", "Storage Card2"), without backslashes.
std::vector<std::wstring> StorageCards();

// Whether a host path lies on a medium that may be pulled while a file is open: inside a storage
// card folder, or on another file system than the device root (a card linked to its mount). Such
// files are read without memory maps: a read of a map whose medium went away kills the program.
bool IsOnRemovableMedium(const std::string& hostPath);

// First/next enumeration over StorageCards(); the list is taken when First runs.
class StorageCardFinder {
public:
    // Gives the first card's folder name; false when there is none.
    bool First(std::wstring& name);
    // Gives the next card's folder name; false after the last.
    bool Next(std::wstring& name);

private:
    std::vector<std::wstring> m_cards;
    size_t m_next = 0;
};

} // namespace files
