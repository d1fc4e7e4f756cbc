// One key of a hive's tree. Used only by the hive and its file format; callers hold keys through
// handles (registry.h) or Hive::KeyRef.
#pragma once

#include "platform/registry/value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

struct KeyNode {
    std::wstring name;             // as first created
    std::wstring folded;           // the name as the device compares it (case folded)
    std::weak_ptr<KeyNode> parent; // expired or empty once the key is deleted (the root has none)
    // Subkeys sorted by folded name: the enumeration order, and the order of the file.
    std::vector<std::shared_ptr<KeyNode>> subkeys;
    struct NamedValue {
        std::wstring name;   // as first set
        std::wstring folded; // compared without regard to case, as the device does
        Value value;
    };
    // Values in the order they were first set: the enumeration order, and the order of the file.
    std::vector<NamedValue> values;

    // Index of the subkey whose folded name is `folded`, or of the place it would go; `found` tells.
    size_t FindSubkey(std::wstring_view foldedName, bool& found) const;
    // Index of the value named `name` (any case), or values.size().
    size_t FindValue(std::wstring_view name) const;
    // Adds a new subkey at its sorted place (the caller checked it does not exist).
    std::shared_ptr<KeyNode> AddSubkey(const std::shared_ptr<KeyNode>& self, std::wstring name);
    // Takes a subkey out of the tree (its parent link is cut) and tells where it was.
    size_t RemoveSubkey(const std::shared_ptr<KeyNode>& key);
};

// The key name as the device compares it.
std::wstring FoldKeyName(std::wstring_view name);

} // namespace registry
