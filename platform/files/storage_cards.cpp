/*
 * Finds the card folders under the device root and tells whether a host path lies on a medium that
 * can be pulled. The finder walks a snapshot taken by First, so cards appearing later show up
 * after another First.
 */
#include "platform/files/storage_cards.h"

#include "platform/files/device_root.h"
#include "platform/files/file_find.h"
#include "platform/files/name_matching.h"

#include <sys/stat.h>

namespace files {

std::vector<std::wstring> StorageCards() {
    std::vector<std::wstring> cards;
    for (auto& entry : ListFiles(L"\\Storage Card*"))
        if (entry.attributes & kAttributeDirectory)
            cards.push_back(entry.name);
    return cards; // ListFiles gives name order already
}

bool IsOnRemovableMedium(const std::string& hostPath) {
    const std::wstring device = ToDevicePath(hostPath);
    // FoldCase upper-cases, so the prefix must be in capitals.
    if (FoldCase(device).rfind(L"\\STORAGE CARD", 0) == 0)
        return true;
    struct stat file {
    }, root{};
    // If either stat fails, the answer is false.
    return stat(hostPath.c_str(), &file) == 0 && stat(DeviceRoot().c_str(), &root) == 0 && file.st_dev != root.st_dev;
}

bool StorageCardFinder::First(std::wstring& name) {
    m_cards = StorageCards();
    m_next = 0;
    return Next(name);
}

bool StorageCardFinder::Next(std::wstring& name) {
    if (m_next >= m_cards.size())
        return false;
    name = m_cards[m_next++];
    return true;
}

} // namespace files
