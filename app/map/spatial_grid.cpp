/*
 * Finds features near a rectangle or a point from their extents alone. The SpatialGrid constructor
 * sets the cell size, MakeCells lays out the cells, and Insert files feature indexes under the
 * cells they meet, for Query to gather later. Cells are stored row by row from the minimum corner,
 * an order CellIndex relies on. FeatureDistanceList pairs indexes with a distance measure, and
 * each of its build methods replaces the whole list. Both hold plain feature indexes, which shift
 * when the storage deletes a feature: RemoveFeature follows that in the grid, while a distance
 * list has to be built again.
 */
#include "app/map/spatial_grid.h"

#include <algorithm>
#include <cmath>

namespace {

void SetEmpty(double e[4]) {
    e[0] = 0, e[1] = 0, e[2] = -1, e[3] = -1;
}

// Zero width or height is not empty, so a point's extent such as (5, 5, 5, 5) can still be
// inserted.
bool IsEnvelopeEmpty(const double e[4]) {
    return e[2] < e[0] || e[3] < e[1];
}

// Touching counts as meeting.
bool EnvelopesIntersect(const double q[4], const double c[4]) {
    return !(q[2] < c[0] || q[3] < c[1] || q[0] > c[2]) && q[1] <= c[3];
}

// Extents that do not meet give a maximum below the minimum, which IsEnvelopeEmpty then detects: 0
// to 1 with 2 to 3 gives 2 to 1.
void IntersectEnvelopes(const double a[4], const double b[4], double out[4]) {
    out[0] = std::max(a[0], b[0]);
    out[1] = std::max(a[1], b[1]);
    out[2] = std::min(a[2], b[2]);
    out[3] = std::min(a[3], b[3]);
}

bool EnvelopeContains(const double g[4], const double f[4]) {
    return f[0] >= g[0] && f[2] <= g[2] && f[1] >= g[1] && f[3] <= g[3];
}

} // namespace

// Starts from the empty extent, so an unknown kind or a failed read needs no handling of its own.
// Areas are read through a Line object just as lines are.
void GetFeatureExtent(VectorStorage& storage, int feature, int kind, double extent[4]) {
    SetEmpty(extent);
    if (kind == kGeometryPoint) {
        MapPoint p;
        if (storage.GetPoint(feature, p))
            extent[0] = extent[2] = p.x, extent[1] = extent[3] = p.y;
    } else if (kind == kGeometryLine || kind == kGeometryArea) {
        std::unique_ptr<Line> line = storage.NewLine();
        if (line && storage.GetLine(feature, *line))
            line->GetExtent(extent);
    }
}

// Keeps the order of the rest: removing 5 from {2, 5, 7} leaves {2, 6}.
void GridCell::RemoveId(int32_t id) {
    std::vector<int32_t> kept;
    kept.reserve(ids.size());
    for (int32_t v : ids) {
        if (v == id)
            continue;
        kept.push_back(v > id ? v - 1 : v);
    }
    ids.swap(kept);
}

// The cell size and requested counts must be set before Build, since MakeCells divides by the one
// and limits its loops by the other. With fewer than one column or row no cells are made, yet
// valid_ stays true, so IsValid does not tell whether there are cells.
SpatialGrid::SpatialGrid(VectorStorage& storage, int columns, int rows) {
    if (columns < 1 || rows < 1)
        return;
    requestedColumns_ = columns;
    requestedRows_ = rows;
    double e[4];
    storage.GetExtent(e);
    cellWidth_ = (e[2] - e[0]) / columns;
    cellHeight_ = (e[3] - e[1]) / rows;
    Build(storage);
}

void SpatialGrid::Build(VectorStorage& storage) {
    double e[4];
    storage.GetExtent(e);
    MakeCells(e);
    if (cells_.empty())
        return;
    const int count = storage.GetFeatureCount();
    // The loop runs on after a refused feature, but Insert then refuses the later ones as well.
    for (int i = 0; i < count; ++i) {
        double f[4];
        GetFeatureExtent(storage, i, storage.GetFeatureKind(i), f);
        Insert(f, i);
    }
}

void SpatialGrid::MakeCells(const double e[4]) {
    // A zero-width or zero-height extent gives a cell size of 0 and so no cells (the division
    // gives no number or infinity, which fails the test below).
    const double n = (e[3] - e[1]) / cellHeight_ * (e[2] - e[0]) / cellWidth_;
    if (!(n >= 1) || !std::isfinite(n) || n > 1e7)
        return;
    cells_.reserve(static_cast<size_t>(n));
    rows_ = 0;
    // A cell size too small to move a coordinate that far from 0 would never end the loops: each
    // loop makes at most one cell more than asked (the rounding's 26th) and stops when a step
    // does not advance.
    for (double y = e[1]; y < e[3] && rows_ <= requestedRows_; y += cellHeight_) {
        int count = 0;
        // With 25 columns requested, the test passes for counts 0 to 25, which allows 26 cells.
        for (double x = e[0]; x < e[2] && count <= requestedColumns_; x += cellWidth_) {
            cells_.push_back(GridCell{{x, y, x + cellWidth_, y + cellHeight_}, {}});
            ++count;
            if (x + cellWidth_ == x)
                break;
        }
        // Each row takes the same steps in x, so the count is the same every time and CellIndex
        // can use it as the row length.
        columns_ = count;
        ++rows_;
        if (y + cellHeight_ == y)
            break;
    }
}

// Taken from the cells and not from the storage: the far edges are sums of steps and may differ
// slightly from the storage's maximum.
void SpatialGrid::GetExtent(double e[4]) const {
    if (cells_.empty()) {
        SetEmpty(e);
        return;
    }
    e[0] = cells_.front().extent[0];
    e[1] = cells_.front().extent[1];
    e[2] = cells_.back().extent[2];
    e[3] = cells_.back().extent[3];
}

// Returns 1 when the feature was filed and 0 when not. The first refusal clears valid_ for good,
// so the indexed features are an unbroken run from 0 to lastId_.
int SpatialGrid::Insert(const double f[4], int32_t id) {
    double g[4];
    GetExtent(g);
    if (valid_ && !IsEnvelopeEmpty(f) && EnvelopeContains(g, f)) {
        std::vector<size_t> hit;
        CollectCells(f, hit);
        if (!hit.empty()) {
            for (size_t c : hit)
                cells_[c].ids.push_back(id);
            lastId_ = id;
            return 1;
        }
    }
    valid_ = false;
    return 0;
}

// Needs at least one cell. Clamping puts a coordinate on the far edge into the last cell: of 25
// columns, 25 becomes 24. Column 3 of row 2 is then position 3 + 25 * 2 = 53.
size_t SpatialGrid::CellIndex(double x, double y, double bias) const {
    double g[4];
    GetExtent(g);
    double column = std::floor((x - g[0]) / cellWidth_ + bias);
    double row = std::floor((y - g[1]) / cellHeight_ + bias);
    column = std::clamp(std::isnan(column) ? 0.0 : column, 0.0, static_cast<double>(columns_ - 1));
    row = std::clamp(std::isnan(row) ? 0.0 : row, 0.0, static_cast<double>(rows_ - 1));
    return static_cast<size_t>(column) + static_cast<size_t>(columns_) * static_cast<size_t>(row);
}

void SpatialGrid::GetCellRange(const double q[4], size_t& first, size_t& last) const {
    first = last = 0;
    if (cells_.empty())
        return;
    double g[4], c[4];
    GetExtent(g);
    IntersectEnvelopes(g, q, c);
    if (IsEnvelopeEmpty(c))
        return;
    // The range runs through whole rows between the two corners: with 25 columns, from column 3 of
    // row 2 to column 5 of row 4 it is [53, 106). It therefore includes cells beside the
    // rectangle, which CollectCells filters out. The bias covers rounding at the far corner:
    // 2.999995 cells counts as column 3, not 2.
    first = CellIndex(c[0], c[1], 0);
    last = std::min(CellIndex(c[2], c[3], 1e-5) + 1, cells_.size());
}

void SpatialGrid::CollectCells(const double q[4], std::vector<size_t>& out) const {
    size_t first, last;
    GetCellRange(q, first, last);
    for (size_t i = first; i < last; ++i)
        if (EnvelopesIntersect(q, cells_[i].extent))
            out.push_back(i);
}

void SpatialGrid::Query(const double q[4], std::vector<int32_t>& out) const {
    std::vector<size_t> hit;
    CollectCells(q, hit);
    size_t added = 0;
    for (size_t c : hit)
        added += cells_[c].ids.size();
    // A feature counts once for each cell it lies in, so this reserves enough for the repeats that
    // are dropped below.
    out.reserve(out.size() + added);
    for (size_t c : hit)
        out.insert(out.end(), cells_[c].ids.begin(), cells_[c].ids.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// An index above lastId_ is in no cell, and its deletion moves none of the indexed ones. Otherwise
// the run gets shorter: with lastId_ 9, removing 4 turns 9 into 8 in the cells and in lastId_.
// Call it once per deletion, with the index valid at that moment.
void SpatialGrid::RemoveFeature(int32_t id) {
    if (id > lastId_)
        return;
    for (GridCell& cell : cells_)
        cell.RemoveId(id);
    --lastId_;
}

double FeatureDistanceList::DistanceTo(VectorStorage& storage, int feature) const {
    double e[4];
    GetFeatureExtent(storage, feature, storage.GetGeometryType(), e);
    const double cx = (e[0] + e[2]) / 2, cy = (e[1] + e[3]) / 2;
    // The square root is left out, as it would not change the order: a centre 3 across and 4 up
    // gives 25.
    if (!spherical_)
        return (x_ - cx) * (x_ - cx) + (y_ - cy) * (y_ - cy);
    constexpr double k = 0.017453292519943295;
    const double phi1 = y_ * k, phi2 = cy * k, dLambda = (cx - x_) * k;
    // With x and y as longitude and latitude in degrees, a + b is twice the product of the cosines
    // and a - b twice that of the sines. The result is 2 - 2 cos(angle), the squared chord on a
    // unit sphere: 0 at the same place, 2 at 90 degrees, 4 on the opposite side.
    const double a = std::cos(phi2 - phi1), b = std::cos(phi1 + phi2);
    return static_cast<float>(2 - ((a + b) * std::cos(dLambda) + (a - b)));
}

void FeatureDistanceList::Sort() {
    // Lists of equal distances keep their order; a stable sort gives that for every list.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
}

void FeatureDistanceList::BuildFromStorage(VectorStorage& storage, double x, double y, bool spherical,
                                           bool pointsOnly) {
    entries_.clear();
    // DistanceTo reads these members, so they must be set before the loop.
    x_ = x, y_ = y, spherical_ = spherical;
    const int count = storage.GetFeatureCount();
    // A negative count would turn into a huge size, hence the lower limit of 0.
    entries_.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        if (!pointsOnly || storage.GetFeatureKind(i) == kGeometryPoint)
            entries_.emplace_back(i, DistanceTo(storage, i));
    Sort();
}

void FeatureDistanceList::BuildFromIdsByDistance(VectorStorage& storage, const std::vector<int>& ids, double x,
                                                 double y, bool spherical) {
    entries_.clear();
    x_ = x, y_ = y, spherical_ = spherical;
    entries_.reserve(ids.size());
    for (int id : ids)
        entries_.emplace_back(id, DistanceTo(storage, id));
    Sort();
}

// Also resets the reference point, so a later DistanceTo does not measure from the previous list's
// point.
void FeatureDistanceList::BuildFromIds(const std::vector<int>& ids) {
    entries_.clear();
    x_ = 0, y_ = 0, spherical_ = false;
    entries_.reserve(ids.size());
    for (int id : ids)
        entries_.emplace_back(id, 0.0);
    Sort();
}

void FeatureDistanceList::BuildUnordered(VectorStorage& storage) {
    entries_.clear();
    x_ = 0, y_ = 0, spherical_ = false;
    const int count = storage.GetFeatureCount();
    entries_.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        entries_.emplace_back(i, 0.0);
    Sort();
}

int FeatureDistanceList::GetFeatureId(int position) const {
    if (position < 0 || position >= GetCount())
        return -1;
    return entries_[static_cast<size_t>(position)].first;
}
