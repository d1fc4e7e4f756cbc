// Finding features by place over a VectorStorage.
//
// SpatialGrid divides the storage's extent into a grid of cells (25 x 25 for a layer) and lists
// in each cell the features whose extents meet it, so that a layer draws only the features near
// the screen. Cells are made by stepping the cell size from the extent's minimum while below its
// maximum, so rounding can make a 26th column or row; lookups use the counts actually made.
// Features are inserted in index order until one cannot be (its extent unreadable or outside the
// grid): indexing stops there for good, and the features after the last indexed one are the
// caller's to treat as always visible, as are features appended after the build.
//
// FeatureDistanceList orders feature indexes by their distance from a reference point (nearest
// first) for the feature lists of the forms.
//
// Extents are xmin, ymin, xmax, ymax; an extent is empty when xmax < xmin or ymax < ymin.
#pragma once

#include "app/map/vector_storage.h"

#include <cstdint>
#include <utility>
#include <vector>

// The extent of one feature read as kind `kind`; (0, 0, -1, -1) when it cannot be read.
void GetFeatureExtent(VectorStorage& storage, int feature, int kind, double extent[4]);

struct GridCell {
    double extent[4];
    std::vector<int32_t> ids;
    // Forgets feature `id`, renumbering the later ones down by one.
    void RemoveId(int32_t id);
};

class SpatialGrid {
public:
    SpatialGrid(VectorStorage& storage, int columns, int rows);
    SpatialGrid(const SpatialGrid&) = delete;
    SpatialGrid& operator=(const SpatialGrid&) = delete;
    ~SpatialGrid() = default;

    // Appends the features of every cell meeting `extent`, then sorts `out` and drops repeats.
    void Query(const double extent[4], std::vector<int32_t>& out) const;
    // The highest feature index inserted; -1 before the first.
    int32_t GetLastId() const { return lastId_; }
    // Keeps the grid in step after the storage deleted feature `id`.
    void RemoveFeature(int32_t id);

    bool IsValid() const { return valid_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    const std::vector<GridCell>& Cells() const { return cells_; }
    void GetExtent(double extent[4]) const;

private:
    void Build(VectorStorage& storage);
    void MakeCells(const double extent[4]);
    int Insert(const double extent[4], int32_t id);
    // [first, last) positions of the candidate cells of `extent`.
    void GetCellRange(const double extent[4], size_t& first, size_t& last) const;
    void CollectCells(const double extent[4], std::vector<size_t>& out) const;
    size_t CellIndex(double x, double y, double bias) const;

    bool valid_ = true;
    std::vector<GridCell> cells_;
    int32_t lastId_ = -1;
    double cellWidth_ = 0, cellHeight_ = 0;
    int rows_ = 0, columns_ = 0;
    int requestedRows_ = 0, requestedColumns_ = 0;
};

class FeatureDistanceList {
public:
    // Every feature (or every point feature) of the storage, nearest first.
    void BuildFromStorage(VectorStorage& storage, double x, double y, bool spherical, bool pointsOnly);
    // The given features of the storage, nearest first.
    void BuildFromIdsByDistance(VectorStorage& storage, const std::vector<int>& ids, double x, double y,
                                bool spherical);
    // The given features in their order, distance 0.
    void BuildFromIds(const std::vector<int>& ids);
    // Every feature in index order, distance 0.
    void BuildUnordered(VectorStorage& storage);

    int GetCount() const { return static_cast<int>(entries_.size()); }
    // The feature at `position`, or -1 outside the list.
    int GetFeatureId(int position) const;
    double GetDistance(int position) const { return entries_[static_cast<size_t>(position)].second; }

    // The ordering measure of the feature's extent centre from the reference point.
    double DistanceTo(VectorStorage& storage, int feature) const;

private:
    void Sort();

    std::vector<std::pair<int32_t, double>> entries_;
    double x_ = 0, y_ = 0;
    bool spherical_ = false;
};
