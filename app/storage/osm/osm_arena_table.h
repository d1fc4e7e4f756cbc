// A table whose nodes live in a monotonic arena of its owner, with the arena's lifetime. Taking a
// table of a million nodes apart one node at a time costs a closing layer tens of milliseconds,
// though the arena gives all of that memory back at once: so the table is not destroyed, unless
// an element was put in that holds memory of its own (MustDestroy), which only its destructor
// frees.
#pragma once

#include <utility>

namespace Osm {

template <class Table> class ArenaTable {
public:
    template <class... Args> explicit ArenaTable(Args&&... args) : table_(std::forward<Args>(args)...) {}
    ~ArenaTable() {
        if (mustDestroy_)
            table_.~Table();
    }
    ArenaTable(const ArenaTable&) = delete;
    ArenaTable& operator=(const ArenaTable&) = delete;

    void MustDestroy() { mustDestroy_ = true; }
    Table& operator*() { return table_; }
    const Table& operator*() const { return table_; }
    Table* operator->() { return &table_; }
    const Table* operator->() const { return &table_; }

private:
    union {
        Table table_;
    };
    bool mustDestroy_ = false;
};

} // namespace Osm
