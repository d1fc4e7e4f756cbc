/*
 * Stores node positions in fixed blocks and looks them up by id in one of two modes. While ids
 * arrive in ascending order, lookups search the entries themselves, trying the successor of the
 * last hit first. Insert switches for good to the tree at the first new id below the last one;
 * positions stay where they are, so pointers handed out earlier remain valid. Const lookups still
 * update the remembered successor, so concurrent calls to Find are not independent.
 */
#include "app/storage/osm/osm_node_table.h"

#include <algorithm>

namespace Osm {

NodeTable::NodeTable(std::pmr::monotonic_buffer_resource* arena) : arena_(arena), blocks_(arena), tree_(arena) {}

MapPoint* NodeTable::Append(ElementId id, const MapPoint& position) {
    const std::size_t offset = count_ & (kBlock - 1);
    // Index 4096 has offset 0 and opens the second block; index 5000 is entry 904 there.
    if (offset == 0) // a cache line holds two whole entries
        blocks_.push_back(static_cast<Entry*>(arena_->allocate(kBlock * sizeof(Entry), 64)));
    Entry* entry = new (blocks_.back() + offset) Entry{id, position};
    // The last hit was the final entry, or nothing is stored yet, so this entry becomes the
    // remembered successor and needs its id.
    if (next_ == count_)
        nextId_ = id;
    ++count_;
    return &entry->position;
}

MapPoint* NodeTable::Insert(ElementId id, const MapPoint& position) {
    if (ascending_) {
        if (count_ == 0 || id > Id(count_ - 1))
            return Append(id, position);
        // A repeated id is refused here without giving up ascending mode; only an absent one
        // forces the move.
        if (Search(id) != count_)
            return nullptr;
        MoveToTree();
    }
    auto [it, added] = tree_->try_emplace(id, nullptr);
    if (!added)
        return nullptr;
    it->second = Append(id, position);
    return it->second;
}

void NodeTable::MoveToTree() {
    // Ids still ascend here, so the end is the exact hint for each insertion.
    for (std::size_t i = 0; i < count_; ++i)
        tree_->emplace_hint(tree_->end(), Id(i), &Position(i));
    ascending_ = false;
}

std::size_t NodeTable::Search(ElementId id) const {
    if (count_ == 0)
        return count_;
    // A way mostly lists nodes that were read one after another.
    if (next_ < count_ && nextId_ == id)
        return Found(next_);
    std::size_t low = 0;
    std::size_t high = count_ - 1;
    if (id < Id(low) || id > Id(high))
        return count_;
    // Ids spread fairly evenly: guess by interpolation while the range is wide (which touches
    // a few entries instead of a cache miss per halving), then halve.
    for (int step = 0; step < 6 && high - low > 32; ++step) {
        const std::size_t guess = Guess(id, low, high);
        const ElementId found = Id(guess);
        if (found == id)
            return Found(guess);
        if (found < id)
            low = guess + 1;
        else
            high = guess - 1;
        // The id fell between two neighbouring entries, so it is absent; the next guess also
        // relies on it lying within the range.
        if (id < Id(low) || id > Id(high))
            return count_;
    }
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Id(middle) < id)
            low = middle + 1;
        else
            high = middle;
    }
    if (Id(low) != id)
        return count_;
    return Found(low);
}

std::size_t NodeTable::Guess(ElementId id, std::size_t low, std::size_t high) const {
    const ElementId lowId = Id(low);
    // With ids 100 and 1100 at indexes 0 and 500, id 350 gives 0.25 and index 125. The end ids
    // must differ, or this divides by zero.
    const double fraction = static_cast<double>(static_cast<std::uint64_t>(id - lowId)) /
                            static_cast<double>(static_cast<std::uint64_t>(Id(high) - lowId));
    // Any index of the range keeps the search right; rounding may step just past its end.
    return std::min(high, low + static_cast<std::size_t>(fraction * static_cast<double>(high - low)));
}

void NodeTable::Prefetch(ElementId id) const {
    if (!ascending_ || count_ < 2 || id < Id(0) || id > Id(count_ - 1))
        return;
    __builtin_prefetch(&At(Guess(id, 0, count_ - 1)));
}

std::size_t NodeTable::Found(std::size_t index) const {
    next_ = index + 1;
    if (next_ < count_)
        nextId_ = Id(next_); // beside the entry just read
    return index;
}

const MapPoint* NodeTable::Find(ElementId id) const {
    if (ascending_) {
        const std::size_t index = Search(id);
        return index == count_ ? nullptr : &Position(index);
    }
    auto it = tree_->find(id);
    return it == tree_->end() ? nullptr : it->second;
}

NodeTable::Iterator NodeTable::begin() const {
    // The member the current mode does not use is equal in begin and end, so comparing both works
    // in either mode. An iterator must not be kept across the switch to the tree.
    return {this, 0, ascending_ ? tree_->end() : tree_->begin()};
}

NodeTable::Iterator NodeTable::end() const {
    return {this, ascending_ ? count_ : 0, tree_->end()};
}

NodeTable::value_type NodeTable::Iterator::operator*() const {
    if (table_->ascending_)
        return {table_->Id(index_), table_->Position(index_)};
    return {tree_->first, *tree_->second};
}

NodeTable::Iterator& NodeTable::Iterator::operator++() {
    if (table_->ascending_)
        ++index_;
    else
        ++tree_;
    return *this;
}

} // namespace Osm
