// One loaded OpenStreetMap file: every node position and way, the tags of each, and one display
// layer per rule of the rules file (see osm_rule.h) holding the elements that rule accepted.
//
// Positions arrive as WGS 84 longitude and latitude and are converted at once into the map's
// system (the job's; WGS 84 degrees without one). SetCoordinateSystem re-projects everything in
// place: the nodes, which point storages show directly, each way's points and box (rebuilt from
// the converted points, since two converted corners do not bound a way in a projected system),
// and each layer's extent (rebuilt from its features); each layer's spatial index is dropped, to be
// built again at its next drawing.
//
// In every table the first element of a kind and id wins; a later one of the same kind and id is
// not stored and not classified. A node and a way may share an id. Untagged nodes keep no list.
//
// Made on the user-interface thread, filled by the reader on the loader thread, handed over to the
// loading layer and from then on used on the user-interface thread only; it takes no lock.
#pragma once

#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "app/map/map.h"
#include "app/storage/large_page_resource.h"
#include "app/storage/osm/osm_arena_table.h"
#include "app/storage/osm/osm_element.h"
#include "app/storage/osm/osm_node_table.h"
#include "app/storage/osm/osm_rule.h"
#include "app/storage/osm/osm_storage.h"

class Converter;

namespace Osm {

// Frees a way the map holds: one made elsewhere is deleted, one made in the map's arena (NewWay)
// is only destroyed, its memory going with the arena.
struct WayRelease {
    bool owned = true;
    WayRelease() = default;
    WayRelease(std::default_delete<Way>) {} // a way made with new
    explicit WayRelease(bool isOwned) : owned(isOwned) {}
    void operator()(Way* way) const {
        if (owned)
            delete way;
        else if (way != nullptr)
            way->~Way();
    }
};

class Map : public Host, public ::Map {
public:
    using WayPointer = std::unique_ptr<Way, WayRelease>;
    // The tables and the ways and tag lists the reader makes (NewWay, Element's arena form) live
    // in memory of the map's own, on huge pages where the system has them, and go with the map
    // at once (see ArenaTable).
    using NodeMap = NodeTable;
    using WayMap = std::pmr::map<ElementId, WayPointer>;
    using TagMap = std::pmr::map<std::pair<int, ElementId>, Element>;

    // A map in the system `wkt` (null or empty: WGS 84) with the rules of the program's rules file.
    explicit Map(const wchar_t* wkt);
    // The same with the rules file at `rulesPath` (a device path).
    Map(const wchar_t* wkt, const std::wstring& rulesPath);
    // Writes the rules file back when it was read and the rules' settings changed.
    ~Map() override;

    // Host.
    bool GetMatched(std::size_t index, ElementId& id, int& kind) override;
    const MapPoint* GetNode(ElementId id) override;
    Way* GetWay(ElementId id) override;
    const Element& GetTags(int kind, ElementId id) override;

    // Rule layer i.
    Layer* GetRuleLayer(int index) { return layers_[static_cast<std::size_t>(index)].get(); }
    const std::vector<std::unique_ptr<Rule>>& Rules() const { return rules_; }

    // Element operations of the reader, as each element ends; the map takes the tags (and the
    // way). False when an element of that kind and id was stored before (this one is dropped).
    // With `classify`, a stored tagged element is classified too, with its tags in hand.
    bool AddNode(ElementId id, double longitude, double latitude, Element&& tags, bool classify = false);
    bool AddWay(ElementId id, WayPointer way, Element&& tags, bool classify = false);
    // Starts fetching the memory a lookup of the node will touch first (see NodeTable).
    void PrefetchNode(ElementId id) const { nodes_.Prefetch(id); }
    // A way of this map in its arena, with the lists and box of `way` copied at their exact size.
    WayPointer NewWay(const Way& way);
    // Offers the element to the rules in order; the first that accepts takes it.
    void Classify(ElementId id, int kind);
    void Classify(ElementId id, int kind, const Element& tags);

    // The arena of the map's tables: tag lists packed there live as long as the map.
    std::pmr::memory_resource* Arena() { return &arena_; }

    // Every node and way read, by id.
    const NodeMap& Nodes() const { return nodes_; }
    const WayMap& Ways() const { return *ways_; }
    // The system the positions are in.
    const std::wstring& PositionSystem() const { return wkt_; }

    // ::Map.
    int Open(const std::wstring&) override { return 1; }
    // Writes the rules file (the path is not used) when its rules changed since it was read or last
    // written; 0 when it was not read or cannot be written.
    int Save(const std::wstring& path) override;
    std::wstring GetFileName() override { return {}; }
    int GetLayerCount() override { return GetVectorLayerCount(); }
    int GetVectorLayerCount() override { return static_cast<int>(layers_.size()); }
    int GetRasterLayerCount() override { return 0; }
    int IndexOfLayer(const MapLayer* layer) override;
    MapLayer* GetVectorLayer(int index) override { return GetRuleLayer(index); }
    MapLayer* GetRasterLayer(int) override { return nullptr; }
    // Re-projects into `wkt` (see above); 1.
    int SetCoordinateSystem(const std::wstring& wkt) override;
    int SaveAs(const std::wstring&, ::Map&, bool) override { return 0; } // never saved as a map

private:
    void ReadRulesFile();
    void AddTags(int kind, ElementId id, Element&& tags, bool classify);

    std::vector<std::unique_ptr<Rule>> rules_;
    std::vector<std::unique_ptr<Layer>> layers_;
    // Grows with the load, so on huge pages too: a first touch of a small page costs far more.
    std::pmr::vector<std::pair<ElementId, int>> matched_{LargePageResource::Instance()};
    // Before the tables, which it outlives.
    std::pmr::monotonic_buffer_resource arena_{LargePageResource::kSmallest, LargePageResource::Instance()};
    NodeMap nodes_{&arena_};
    ArenaTable<WayMap> ways_{&arena_};
    ArenaTable<TagMap> tags_{&arena_};
    std::wstring wkt_;
    std::unique_ptr<Converter> converter_;
    std::wstring rulesPath_;
    bool rulesRead_ = false;
    std::wstring rulesText_; // as last read or written
};

} // namespace Osm
