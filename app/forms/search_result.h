// SearchResult: the features of one storage whose values meet a set of criteria, in ascending
// feature order. The criteria are 50 slots (slot k for field k) with a used flag each; a feature
// matches when every used field matches, and with no used field every feature matches. Text
// matches when the criterion occurs anywhere in the value, both in the system's lower case (so
// "ab" finds "Abc", "CAB" and "slab", and "ÄB" finds "äbc"); numbers, yes/no bytes, dates,
// dates and times and times must be equal. A storage without fields matches nothing. The
// document keeps one for the whole job; each search replaces its content.
#pragma once

#include "app/map/attribute_value.h"

#include <vector>

class VectorStorage;

class SearchResult {
public:
    // Always 1.
    int Search(VectorStorage* storage, const AttributeValue* criteria, const unsigned char* used);
    int GetCount() const { return static_cast<int>(matches_.size()); }
    // The match at `position` (below GetCount).
    int GetFeatureIndex(int position) const { return matches_.at(static_cast<size_t>(position)); }
    const std::vector<int>& Matches() const { return matches_; }
    VectorStorage* GetStorage() const { return storage_; }
    // After feature `feature` was deleted from the storage: drops it and renumbers the later ones.
    void RemoveFeature(int feature);

    // Whether a value of field type `type` meets a criterion.
    static bool Matches(int type, const AttributeValue& criterion, const AttributeValue& value);

private:
    VectorStorage* storage_ = nullptr;
    std::vector<int> matches_;
};
