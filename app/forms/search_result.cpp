/*
 * Reads a storage feature by feature and keeps the indexes of those that pass Matches for each
 * used field. The indexes refer to the storage as it was when searched, so RemoveFeature has to
 * follow each deletion to keep them pointing at the same features.
 */
#include "app/forms/search_result.h"

#include "app/map/vector_storage.h"
#include "platform/text/lower_case.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Stops at the terminator, or takes the full slot length when the text fills it without one.
std::wstring_view SlotText(const AttributeValue& value) {
    const std::wstring_view all(value.text, kAttributeTextLength);
    return all.substr(0, all.find(L'\0'));
}

bool SameInts(const int* a, const int* b, int count) {
    return std::equal(a, a + count, b);
}

} // namespace

bool SearchResult::Matches(int type, const AttributeValue& criterion, const AttributeValue& value) {
    switch (type) {
    case 0:
        // An empty criterion is found at position 0 and so matches any text.
        return text::LowerCase(SlotText(value)).find(text::LowerCase(SlotText(criterion))) != std::wstring::npos;
    case 1:
        // Exact equality without a tolerance.
        return value.number == criterion.number;
    case 2:
        return value.logical == criterion.logical;
    case 3:
        return SameInts(value.date, criterion.date, 3);
    case 4:
        return SameInts(value.dateTime, criterion.dateTime, 6);
    case 5:
        return SameInts(value.time, criterion.time, 3);
    default:
        return false;
    }
}

int SearchResult::Search(VectorStorage* storage, const AttributeValue* criteria, const unsigned char* used) {
    storage_ = storage;
    matches_.clear();
    if (storage == nullptr)
        return 1;
    const int fields = std::min(storage->GetFieldCount(), kAttributeSlots);
    if (fields <= 0)
        return 1;
    const int count = storage->GetFeatureCount();
    auto values = std::make_unique<AttributeValue[]>(kAttributeSlots);
    for (int feature = 0; feature < count; ++feature) {
        // One buffer serves all features; clearing it keeps a previous feature's values out of
        // slots the read does not fill.
        std::memset(static_cast<void*>(values.get()), 0, sizeof(AttributeValue) * kAttributeSlots);
        storage->ReadAttributes(feature, values.get(), nullptr);
        bool match = true;
        for (int k = 0; k < fields && match; ++k)
            if (used[k] != 0)
                match = Matches(storage->GetFieldType(k), criteria[k], values[k]);
        if (match)
            matches_.push_back(feature);
    }
    return 1;
}

void SearchResult::RemoveFeature(int feature) {
    // Removing comes first, then the shift: from 2, 5, 7 the deletion of 5 leaves 2, 7 and then 2,
    // 6.
    matches_.erase(std::remove(matches_.begin(), matches_.end(), feature), matches_.end());
    for (int& match : matches_)
        if (match > feature)
            --match;
}
