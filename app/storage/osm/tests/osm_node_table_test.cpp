#include "app/storage/osm/osm_node_table.h"

#include <gtest/gtest.h>

#include <map>
#include <memory_resource>
#include <random>
#include <string>
#include <vector>

namespace {

// Id sequences that take the table's different paths, checked against a plain map of the same
// insertions: the first position of an id wins, every stored position keeps its address, lookups
// of ids never stored (below, between, above) miss, and iteration runs by ascending id.
std::vector<Osm::ElementId> Sequence(const std::string& kind) {
    std::vector<Osm::ElementId> ids;
    std::mt19937_64 random(7);
    if (kind == "dense") {
        for (int i = 0; i < 10000; ++i)
            ids.push_back(5000000000LL + i);
    } else if (kind == "gappy") {
        // Clustered ids with gaps of every size, as real extracts have; mislead the interpolation.
        Osm::ElementId id = -3;
        for (int i = 0; i < 12000; ++i)
            ids.push_back(id += (i % 1000 == 0) ? 1000000000LL : 1 + static_cast<Osm::ElementId>(random() % 5));
    } else if (kind == "duplicates") {
        for (int i = 0; i < 9000; ++i)
            ids.push_back(2 * (i / 3)); // each id three times in a row
    } else if (kind == "out_of_order") {
        for (int i = 0; i < 5000; ++i)
            ids.push_back(10 * i);
        for (int i = 0; i < 5000; ++i)
            ids.push_back(static_cast<Osm::ElementId>(random() % 60000) - 5000);
    } else if (kind == "descending") {
        for (int i = 0; i < 3000; ++i)
            ids.push_back(3000 - i);
    }
    return ids;
}

TEST(OsmNodeTable, stores_the_first_position_of_each_id_at_a_fixed_address) {
    for (const std::string kind : {"dense", "gappy", "duplicates", "out_of_order", "descending"}) {
        SCOPED_TRACE(kind);
        std::pmr::monotonic_buffer_resource arena;
        Osm::NodeTable table(&arena);
        std::map<Osm::ElementId, std::pair<MapPoint, const MapPoint*>> expected;
        const std::vector<Osm::ElementId> ids = Sequence(kind);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const MapPoint position{static_cast<double>(i), -static_cast<double>(ids[i]), 0};
            const MapPoint* stored = table.Insert(ids[i], position);
            const bool first = expected.find(ids[i]) == expected.end();
            ASSERT_EQ(stored != nullptr, first) << ids[i];
            if (first)
                expected.emplace(ids[i], std::make_pair(position, stored));
        }
        ASSERT_EQ(table.size(), expected.size());
        for (const auto& [id, entry] : expected) {
            ASSERT_EQ(table.Find(id), entry.second) << id;
            EXPECT_EQ(entry.second->x, entry.first.x) << id;
            EXPECT_EQ(entry.second->y, entry.first.y) << id;
            for (Osm::ElementId near : {id - 1, id + 1}) {
                table.Prefetch(near); // a hint only, but it must stay within the table
                if (expected.find(near) == expected.end()) {
                    EXPECT_EQ(table.Find(near), nullptr) << near;
                }
            }
        }
        EXPECT_EQ(table.Find(expected.begin()->first - 1000), nullptr);
        EXPECT_EQ(table.Find(expected.rbegin()->first + 1000), nullptr);
        auto it = expected.begin();
        for (const auto& [id, node] : table) {
            ASSERT_NE(it, expected.end());
            EXPECT_EQ(id, it->first);
            EXPECT_EQ(&node, it->second.second);
            ++it;
        }
        EXPECT_EQ(it, expected.end());
        // Positions change in place, where their holders see them.
        table.ForEachPosition([](MapPoint& node) { node.z = node.x + 1; });
        for (const auto& [id, entry] : expected)
            EXPECT_EQ(entry.second->z, entry.first.x + 1) << id;
    }
}

TEST(OsmNodeTable, an_empty_table_finds_nothing) {
    std::pmr::monotonic_buffer_resource arena;
    Osm::NodeTable table(&arena);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.begin(), table.end());
    EXPECT_EQ(table.Find(0), nullptr);
    table.Prefetch(0);
}

} // namespace
