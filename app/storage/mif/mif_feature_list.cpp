/*
 * Stores features compactly in parallel arrays: a kind byte, an entry holding either the point
 * itself or a run in an outside vertex array, and the record offset as a 16-bit step from the
 * previous one. Features are appended in order, and AddOffset numbers them by the steps so far.
 * RecordOffset adds the steps up again from the nearest offset kept in full.
 */
#include "app/storage/mif/mif_feature_list.h"

#include <algorithm>

void MifFeatureList::Clear() {
    kinds_.clear();
    entries_.clear();
    fullOffsets_.clear();
    steps_.clear();
    asideOffsets_.clear();
    lastOffset_ = 0;
}

void MifFeatureList::Reserve(size_t count) {
    kinds_.reserve(count);
    entries_.reserve(count);
    steps_.reserve(count);
    fullOffsets_.reserve(count / kFullEvery + 1);
}

void MifFeatureList::AddPoint(int kind, double x, double y, int64_t recordOffset) {
    Entry entry;
    entry.point[0] = x;
    entry.point[1] = y;
    kinds_.push_back(static_cast<uint8_t>((kind & kKindMask) | kHeldPoint));
    entries_.push_back(entry);
    AddOffset(recordOffset);
}

void MifFeatureList::AddRun(int kind, int firstVertex, int vertexCount, int firstPart, int64_t recordOffset) {
    Entry entry;
    entry.run.first = firstVertex;
    entry.run.count = vertexCount;
    entry.run.firstPart = firstPart;
    kinds_.push_back(static_cast<uint8_t>(kind & kKindMask));
    entries_.push_back(entry);
    AddOffset(recordOffset);
}

// Later features move down by one, but the offsets keep their old numbering until SetRecordOffsets
// rebuilds them.
void MifFeatureList::Erase(size_t feature) {
    kinds_.erase(kinds_.begin() + static_cast<std::ptrdiff_t>(feature));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(feature));
}

// The scratch array has two doubles per vertex, so a run starting at vertex 10 begins at scratch +
// 20. A held point's address is valid only until the entries change.
const double* MifFeatureList::Vertices(size_t feature, const double* scratch) const {
    return HoldsPoint(feature) ? entries_[feature].point
                               : scratch + 2 * static_cast<size_t>(entries_[feature].run.first);
}

void MifFeatureList::AddOffset(int64_t offset) {
    const size_t feature = steps_.size();
    const int64_t step = offset - lastOffset_;
    if (feature % kFullEvery == 0) {
        fullOffsets_.push_back(offset);
        steps_.push_back(0);
    } else if (step >= 0 && step < kAside) {
        steps_.push_back(static_cast<uint16_t>(step));
    } else {
        // The step is negative or too large, so kAside marks it and the full offset goes into a
        // list that stays sorted by feature.
        steps_.push_back(kAside);
        asideOffsets_.emplace_back(feature, offset);
    }
    lastOffset_ = offset;
}

int64_t MifFeatureList::RecordOffset(size_t feature) const {
    const size_t full = feature / kFullEvery * kFullEvery;
    // From the nearest offset kept in full: the block's first, or a later one kept aside.
    size_t from = feature;
    while (from > full && steps_[from] != kAside)
        --from;
    int64_t offset = fullOffsets_[feature / kFullEvery];
    // INT64_MIN sorts before any real offset, so the search lands on the entry of this feature.
    // With 900000 kept aside and a next step of 30, the following feature gets 900030.
    if (from > full)
        offset = std::lower_bound(asideOffsets_.begin(), asideOffsets_.end(), std::make_pair(from, INT64_MIN))->second;
    for (size_t k = from + 1; k <= feature; ++k)
        offset += steps_[k];
    return offset;
}

void MifFeatureList::SetRecordOffsets(const std::vector<int64_t>& offsets) {
    fullOffsets_.clear();
    steps_.clear();
    asideOffsets_.clear();
    lastOffset_ = 0;
    for (const int64_t offset : offsets)
        AddOffset(offset);
}
