#include "platform/files/storage_cards.h"

#include "platform/files/file_find.h"

namespace files {

std::vector<std::wstring> StorageCards() {
    std::vector<std::wstring> cards;
    for (auto& entry : ListFiles(L"\\Storage Card*"))
        if (entry.attributes & kAttributeDirectory)
            cards.push_back(entry.name);
    return cards; // ListFiles gives name order already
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
