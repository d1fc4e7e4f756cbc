/*
 * Keeps the subkeys of a key sorted by folded name and its values in the order they were set, so
 * subkeys are found by binary search and values by a scan. Adding and removing a subkey both go
 * through the same search, which keeps the order intact.
 */
#include "platform/registry/key_node.h"

#include "platform/files/name_matching.h"

#include <algorithm>

namespace registry {

std::wstring FoldKeyName(std::wstring_view name) {
    // The device folds key and value names as it folds file names.
    return files::FoldCase(std::wstring(name));
}

size_t KeyNode::FindSubkey(std::wstring_view foldedName, bool& found) const {
    auto it = std::lower_bound(subkeys.begin(), subkeys.end(), foldedName,
                               [](const std::shared_ptr<KeyNode>& key, std::wstring_view wanted) {
                                   return std::wstring_view(key->folded) < wanted;
                               });
    // With folded names a and c, looking for b stops at c: index 1, not found. Looking for d gives
    // subkeys.size(), so the end is tested before the element is read.
    found = it != subkeys.end() && (*it)->folded == foldedName;
    return static_cast<size_t>(it - subkeys.begin());
}

size_t KeyNode::FindValue(std::wstring_view name) const {
    std::wstring folded = FoldKeyName(name);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].folded == folded)
            return i;
    return values.size();
}

std::shared_ptr<KeyNode> KeyNode::AddSubkey(const std::shared_ptr<KeyNode>& self, std::wstring keyName) {
    auto key = std::make_shared<KeyNode>();
    // Folded first, because the next line moves keyName away.
    key->folded = FoldKeyName(keyName);
    key->name = std::move(keyName);
    key->parent = self;
    bool found = false;
    size_t at = FindSubkey(key->folded, found);
    subkeys.insert(subkeys.begin() + static_cast<std::ptrdiff_t>(at), key);
    return key;
}

size_t KeyNode::RemoveSubkey(const std::shared_ptr<KeyNode>& key) {
    bool found = false;
    size_t at = FindSubkey(key->folded, found);
    // The caller must hold `key` in a pointer of its own: a reference into `subkeys` would no
    // longer name this key after the erase.
    subkeys.erase(subkeys.begin() + static_cast<std::ptrdiff_t>(at));
    key->parent.reset();
    return at;
}

} // namespace registry
