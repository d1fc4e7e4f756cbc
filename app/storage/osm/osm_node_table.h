// The node positions of a loaded OpenStreetMap file by id. Each position keeps its address for
// the table's life (point storages and ways point at them); the first position stored for an id
// wins.
//
// Files list their nodes by ascending id, so the table keeps each id beside its position, in
// reading order, in blocks of an arena: an entry costs 32 bytes, a lookup is a search of the ids
// that finds the position in the same cache line, and nothing is rebalanced or moved while the
// file loads. At the first id out of order
// the table moves its lookup into a tree of pointers to the same positions, which answers from
// then on. Iteration runs by ascending id either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <utility>
#include <vector>

#include "app/map/map_point.h"
#include "app/storage/osm/osm_arena_table.h"

namespace Osm {

using ElementId = std::int64_t;

class NodeTable {
public:
    using value_type = std::pair<ElementId, const MapPoint&>;

    class Iterator {
    public:
        using value_type = NodeTable::value_type;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        using reference = value_type;
        struct Arrow {
            value_type entry;
            const value_type* operator->() const { return &entry; }
        };
        using pointer = Arrow;

        value_type operator*() const;
        Arrow operator->() const { return {**this}; }
        Iterator& operator++();
        bool operator==(const Iterator& other) const { return index_ == other.index_ && tree_ == other.tree_; }

    private:
        friend class NodeTable;
        using TreeIterator = std::pmr::map<ElementId, MapPoint*>::const_iterator;
        Iterator(const NodeTable* table, std::size_t index, TreeIterator tree)
            : table_(table), index_(index), tree_(tree) {}
        const NodeTable* table_;
        std::size_t index_; // in reading order, while the ids ascend
        TreeIterator tree_; // afterwards
    };

    // Blocks and the tree come from `arena`, which outlives the table and frees them.
    explicit NodeTable(std::pmr::monotonic_buffer_resource* arena);
    NodeTable(const NodeTable&) = delete;
    NodeTable& operator=(const NodeTable&) = delete;

    // Stores the position; null when the id was stored before (the table keeps the first).
    MapPoint* Insert(ElementId id, const MapPoint& position);
    // The position of the id; null when it was not stored.
    const MapPoint* Find(ElementId id) const;
    // Starts fetching the memory where Find will first look for the id, for a lookup that can
    // wait while other work goes on.
    void Prefetch(ElementId id) const;
    // Every position in reading order, to change in place.
    template <class Function> void ForEachPosition(Function&& function) {
        for (std::size_t i = 0; i < count_; ++i)
            function(Position(i));
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Iterator begin() const;
    Iterator end() const;

private:
    static constexpr int kBlockShift = 12;
    static constexpr std::size_t kBlock = std::size_t(1) << kBlockShift;

    struct Entry {
        ElementId id; // kept while the ids ascend
        MapPoint position;
    };
    Entry& At(std::size_t index) const { return blocks_[index >> kBlockShift][index & (kBlock - 1)]; }
    MapPoint& Position(std::size_t index) const { return At(index).position; }
    ElementId Id(std::size_t index) const { return At(index).id; }
    std::size_t Search(ElementId id) const;
    std::size_t Found(std::size_t index) const;
    // An index of [low, high] near where the id would be, from the ids at the ends.
    std::size_t Guess(ElementId id, std::size_t low, std::size_t high) const;
    MapPoint* Append(ElementId id, const MapPoint& position);
    void MoveToTree();

    std::pmr::memory_resource* arena_;
    std::pmr::vector<Entry*> blocks_; // of kBlock entries each
    std::size_t count_ = 0;
    // The entry after the last one found, and its id, kept with it so that trying it first costs
    // no cache miss when the lookup goes elsewhere (count_ when there is none).
    mutable std::size_t next_ = 0;
    mutable ElementId nextId_ = 0;
    bool ascending_ = true;
    ArenaTable<std::pmr::map<ElementId, MapPoint*>> tree_;
};

} // namespace Osm
