/*
 * Fills the station list with numbered stations and reads them back, to pin down how it grows and
 * how it treats an index outside its range. Mount point and bit rate both carry the number, so a
 * lost or reordered entry shows.
 */
#include "app/config/ntrip_station.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

NtripStation Named(int i) {
    NtripStation s;
    std::snprintf(s.mountPoint, sizeof s.mountPoint, "MP%d", i);
    s.bitRate = i;
    return s;
}

TEST(NtripStationList, grows_past_its_first_block_by_one_hundred_and_keeps_order) {
    NtripStationList list;
    EXPECT_EQ(list.Capacity(), 100);
    for (int i = 0; i < 100; ++i)
        list.Add(Named(i));
    EXPECT_EQ(list.Capacity(), 100);
    list.Add(Named(100));
    // Past the first block the capacity expected is the count plus 99: 101 entries give 200, 102
    // give 201.
    EXPECT_EQ(list.Capacity(), 200);
    list.Add(Named(101));
    EXPECT_EQ(list.Capacity(), 201);
    ASSERT_EQ(list.Count(), 102);
    for (int i = 0; i < 102; ++i) {
        NtripStation s;
        ASSERT_TRUE(list.GetAt(i, s));
        EXPECT_EQ(s.bitRate, i);
        EXPECT_STREQ(s.mountPoint, Named(i).mountPoint);
    }
}

TEST(NtripStationList, get_at_clamps_the_index_and_fails_when_empty) {
    NtripStationList list;
    NtripStation s;
    EXPECT_FALSE(list.GetAt(0, s));
    list.Add(Named(7));
    list.Add(Named(8));
    const struct {
        int index;
        int bitRate;
    } cases[] = {{-3, 7}, {0, 7}, {1, 8}, {2, 8}, {50, 8}};
    // -3 reads the first entry and 50 the last; an empty list makes GetAt fail.
    for (const auto& c : cases) {
        ASSERT_TRUE(list.GetAt(c.index, s));
        EXPECT_EQ(s.bitRate, c.bitRate) << c.index;
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 100);
    EXPECT_FALSE(list.GetAt(0, s));
}

} // namespace
