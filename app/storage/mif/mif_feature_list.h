// The features of a MIF layer as its storage holds them, in about 19 bytes each: the kind in a
// byte, a point's own coordinates or the place of the feature's vertices in the storage's scratch
// (with its part sizes only when it has several) in 16, and the record's offset in about two:
// every 64th offset in full, the others as the step from the one before (a step backwards or of
// 65,535 bytes or more kept aside in full). Points, most of what is logged, take no scratch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class MifFeatureList {
public:
    void Clear();
    void Reserve(size_t count);
    size_t Size() const { return kinds_.size(); }
    bool Empty() const { return kinds_.empty(); }

    void AddPoint(int kind, double x, double y, int64_t recordOffset);
    // firstPart indexes the storage's part sizes (the count, then each size) for more than one
    // part, else -1.
    void AddRun(int kind, int firstVertex, int vertexCount, int firstPart, int64_t recordOffset);
    // Removes the feature; the offsets are given again with SetRecordOffsets.
    void Erase(size_t feature);

    int Kind(size_t feature) const { return kinds_[feature] & kKindMask; }
    // The x and y of a held point, or of the first of VertexCount vertices in the scratch.
    const double* Vertices(size_t feature, const double* scratch) const;
    int VertexCount(size_t feature) const { return HoldsPoint(feature) ? 1 : entries_[feature].run.count; }
    int FirstPart(size_t feature) const { return HoldsPoint(feature) ? -1 : entries_[feature].run.firstPart; }

    int64_t RecordOffset(size_t feature) const;
    // One offset a feature, in order.
    void SetRecordOffsets(const std::vector<int64_t>& offsets);

private:
    static constexpr uint8_t kKindMask = 3;
    static constexpr uint8_t kHeldPoint = 4;
    static constexpr size_t kFullEvery = 64;
    static constexpr uint16_t kAside = 0xFFFF;

    union Entry {
        double point[2];
        struct {
            int32_t first;
            int32_t count;
            int32_t firstPart;
        } run;
    };

    bool HoldsPoint(size_t feature) const { return (kinds_[feature] & kHeldPoint) != 0; }
    void AddOffset(int64_t offset);

    std::vector<uint8_t> kinds_;
    std::vector<Entry> entries_;
    std::vector<int64_t> fullOffsets_;                     // of features 0, 64, 128 ...
    std::vector<uint16_t> steps_;                          // from the offset before, or kAside
    std::vector<std::pair<size_t, int64_t>> asideOffsets_; // by feature
    int64_t lastOffset_ = 0;
};
