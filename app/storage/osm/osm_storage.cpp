/*
 * Holds a rule's accepted features as parallel lists: one index picks the id and the node or way
 * behind it. Positions are reached through pointers found once, on appending, while tags are
 * looked up on the host by id at each request. A Line shows a way in place, without copying its
 * points.
 */
#include "app/storage/osm/osm_storage.h"

#include <algorithm>

namespace Osm {

Storage::Storage(const std::wstring& name, int geometryType, Host* host)
    : name_(name), geometryType_(geometryType), host_(host) {
    ClearExtent(extent_);
}

// An id the host does not know is dropped before either list grows, which keeps the lists the same
// length.
void Storage::AppendFeature(ElementId id) {
    if (IsPointStorage()) {
        const MapPoint* node = host_->GetNode(id);
        if (node == nullptr)
            return;
        ids_.push_back(id);
        nodes_.push_back(node);
        WidenExtent(extent_, node->x, node->y);
        return;
    }
    Way* way = host_->GetWay(id);
    if (way == nullptr)
        return;
    ids_.push_back(id);
    ways_.push_back(way);
    WidenExtent(extent_, way->box[0], way->box[1]);
    WidenExtent(extent_, way->box[2], way->box[3]);
}

// Reads the ways' stored boxes, not their points, so those must be up to date before this call.
void Storage::RebuildExtent() {
    ClearExtent(extent_);
    for (const MapPoint* node : nodes_)
        WidenExtent(extent_, node->x, node->y);
    for (const Way* way : ways_) {
        // A way without points has an empty box, which must not widen the extent to infinity.
        if (way->points.empty())
            continue;
        WidenExtent(extent_, way->box[0], way->box[1]);
        WidenExtent(extent_, way->box[2], way->box[3]);
    }
}

const Element& Storage::FeatureTags(int feature) {
    // Nodes and ways are numbered separately in OpenStreetMap, so the id alone would not identify
    // the element.
    return host_->GetTags(IsPointStorage() ? kNode : kWay, GetFeatureId(feature));
}

void Storage::GetExtent(double extent[4]) {
    std::copy_n(extent_, 4, extent);
}

int Storage::GetPoint(int feature, MapPoint& point) {
    if (!IsPointStorage())
        return 0;
    point = *nodes_[static_cast<std::size_t>(feature)];
    return 1;
}

int Storage::GetLine(int feature, ::Line& line) {
    if (IsPointStorage())
        return 0;
    // The cast is unchecked: the caller must pass a line of this namespace's type, such as NewLine
    // makes.
    static_cast<Line&>(line).Bind(ways_[static_cast<std::size_t>(feature)]);
    return 1;
}

std::unique_ptr<::Line> Storage::NewLine() {
    return std::make_unique<Line>();
}

int Storage::GetFeatureFieldCount(int feature) {
    return static_cast<int>(FeatureTags(feature).size());
}

wchar_t* Storage::GetFeatureFieldName(int feature, int field, wchar_t* buffer, int length) {
    if (length <= 0)
        return buffer;
    const std::wstring_view key = FeatureTags(feature)[static_cast<std::size_t>(field)].key;
    // One place is kept for the terminator: a length of 4 cuts "highway" to "hig".
    const std::size_t count = std::min(key.size(), static_cast<std::size_t>(length - 1));
    std::copy_n(key.data(), count, buffer);
    buffer[count] = L'\0';
    return buffer;
}

int Storage::ReadAttributes(int feature, AttributeValue* values, GpsData*) {
    int slot = 0;
    for (const TagView tag : FeatureTags(feature)) {
        // With 60 tags the first 50 are written, though GetFeatureFieldCount still answers 60;
        // with fewer tags the remaining slots are left untouched.
        if (slot == kAttributeSlots)
            break;
        SetAttributeText(values[slot++], tag.value);
    }
    return 1;
}

void Line::GetExtent(double extent[4]) {
    if (way_ == nullptr) {
        ClearExtent(extent);
        return;
    }
    std::copy_n(way_->box, 4, extent);
}

int Line::GetPointCount() {
    return way_ == nullptr ? 0 : static_cast<int>(way_->refs.size());
}

int Line::GetPoint(int index, MapPoint& point) {
    point = way_->points[static_cast<std::size_t>(index)];
    return 1;
}

Layer::Layer(const std::wstring& name, int geometryType, Host* host)
    : storage_(std::make_unique<Storage>(name, geometryType, host)), name_(name) {}

} // namespace Osm
