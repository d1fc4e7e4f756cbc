#include "app/storage/osm/osm_map.h"

#include <algorithm>

#include "app/receiver/converter.h"
#include "app/receiver/position/job_coord_system.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_modes.h"

namespace Osm {

namespace {

const Element kNoTags;

} // namespace

Map::Map(const wchar_t* wkt) : Map(wkt, files::OsmRulesFile()) {}

Map::Map(const wchar_t* wkt, const std::wstring& rulesPath) : rulesPath_(rulesPath) {
    if (wkt != nullptr && *wkt != L'\0') {
        wkt_ = wkt;
        converter_.reset(CreateConverter(GetWgs84Wkt(), wkt_));
    } else {
        wkt_ = GetWgs84Wkt();
    }
    ReadRulesFile();
}

Map::~Map() {
    Save({});
}

void Map::ReadRulesFile() {
    std::wstring text;
    if (rulesPath_.empty() || !files::ReadAnsiTextFile(rulesPath_, text))
        return; // no rules: the file still loads, and nothing is drawn
    rulesRead_ = true;
    ReadRules(text, this, rules_, layers_);
    rulesText_ = WriteRules(rules_);
}

int Map::Save(const std::wstring&) {
    // A file that could not be read is left alone: writing the empty list would wipe it.
    if (!rulesRead_)
        return 0;
    // Unchanged rules are not written again, so that closing a layer leaves the file (and any
    // change another map wrote meanwhile) alone.
    const std::wstring text = WriteRules(rules_);
    if (text == rulesText_)
        return 1;
    if (!files::WriteAnsiTextFile(rulesPath_, text))
        return 0;
    rulesText_ = text;
    return 1;
}

bool Map::GetMatched(std::size_t index, ElementId& id, int& kind) {
    if (index >= matched_.size())
        return false;
    id = matched_[index].first;
    kind = matched_[index].second;
    return true;
}

const MapPoint* Map::GetNode(ElementId id) {
    return nodes_.Find(id);
}

Way* Map::GetWay(ElementId id) {
    auto it = ways_->find(id);
    return it == ways_->end() ? nullptr : it->second.get();
}

const Element& Map::GetTags(int kind, ElementId id) {
    auto it = tags_->find({kind, id});
    return it == tags_->end() ? kNoTags : it->second;
}

bool Map::AddNode(ElementId id, double longitude, double latitude, Element&& tags, bool classify) {
    MapPoint position{longitude, latitude, 0};
    if (converter_)
        converter_->Convert(longitude, latitude, 0, position.x, position.y, position.z);
    if (nodes_.Insert(id, position) == nullptr)
        return false;
    AddTags(kNode, id, std::move(tags), classify);
    return true;
}

bool Map::AddWay(ElementId id, WayPointer way, Element&& tags, bool classify) {
    const bool owned = way.get_deleter().owned;
    const std::size_t count = ways_->size();
    ways_->emplace_hint(ways_->end(), id, std::move(way));
    if (ways_->size() == count)
        return false;
    if (owned)
        ways_.MustDestroy(); // a way of its own memory, freed by the table's destructor
    AddTags(kWay, id, std::move(tags), classify);
    return true;
}

void Map::AddTags(int kind, ElementId id, Element&& tags, bool classify) {
    if (tags.empty())
        return; // untagged elements keep no list, and no rule matches them
    if (!tags.InArena())
        tags_.MustDestroy(); // a list of its own memory, freed by the table's destructor
    // Nodes come before ways, each by ascending id as files have them: the end is the usual place.
    auto it = tags_->emplace_hint(tags_->end(), std::make_pair(kind, id), std::move(tags));
    if (classify)
        Classify(id, kind, it->second);
}

Map::WayPointer Map::NewWay(const Way& way) {
    auto* copy = new (arena_.allocate(sizeof(Way), alignof(Way))) Way(this, &arena_);
    WayPointer pointer(copy, WayRelease(false));
    copy->refs.assign(way.refs.begin(), way.refs.end());
    copy->points.assign(way.points.begin(), way.points.end());
    std::copy_n(way.box, 4, copy->box);
    return pointer;
}

void Map::Classify(ElementId id, int kind) {
    Classify(id, kind, GetTags(kind, id));
}

void Map::Classify(ElementId id, int kind, const Element& tags) {
    if (tags.empty())
        return; // no rule matches an empty list
    for (const auto& rule : rules_)
        if (rule->Match(id, kind, tags)) {
            matched_.emplace_back(id, kind);
            return;
        }
}

int Map::IndexOfLayer(const MapLayer* layer) {
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == layer)
            return static_cast<int>(i);
    return -1;
}

int Map::SetCoordinateSystem(const std::wstring& wkt) {
    if (wkt.empty())
        return 1; // no system given: nothing to do
    converter_.reset(CreateConverter(wkt_, wkt));
    if (converter_) {
        nodes_.ForEachPosition(
            [this](MapPoint& node) { converter_->Convert(node.x, node.y, 0, node.x, node.y, node.z); });
        for (auto& [id, way] : *ways_)
            way->Rebuild();
        for (auto& layer : layers_) {
            layer->OsmStorage().RebuildExtent();
            layer->DropSpatialIndex(); // built again from the new positions at the next drawing
        }
    }
    wkt_ = wkt;
    return 1;
}

} // namespace Osm
