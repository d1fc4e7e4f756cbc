/*
 * Two threads share one layer storage with no lock in the test, so keeping appends and reads apart
 * is left to the storage; totals are checked after the join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/storage/axf/axf_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/axf/tests/axf_test_support.h"

namespace {

class AxfThreadsTest : public axftest::JobTest {};

// A point trajectory adds points on the position thread while the UI draws the same layer.
TEST_F(AxfThreadsTest, points_added_on_one_thread_while_another_reads) {
    const std::wstring path = MakeStandardJob();
    SqlCompact::Map map(path);
    ASSERT_EQ(map.Open(path), 1);
    SqlCompact::Storage& trees = static_cast<SqlCompact::Layer*>(map.GetVectorLayer(0))->GetAxfStorage();
    constexpr int kAdded = 200;
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; i < kAdded; ++i)
            EXPECT_EQ(trees.AddPoint({static_cast<double>(i), 1, 0}, nullptr, nullptr), 1);
        writing = false;
    });
    int reads = 0;
    // The second condition forces one full pass even when the writer finishes first.
    while (writing || reads == 0) {
        const int count = trees.GetFeatureCount();
        MapPoint p;
        AttributeValues values;
        // Points are only appended, so indexes below the count taken earlier stay valid during the
        // pass.
        for (int i = 0; i < count; i += 17) {
            EXPECT_EQ(trees.GetPoint(i, p), 1);
            EXPECT_EQ(trees.ReadAttributes(i, values, nullptr), 1);
        }
        ++reads;
    }
    writer.join();
    EXPECT_EQ(trees.GetFeatureCount(), 3 + kAdded);
    // Distinct ids reveal two adds that received the same one; the extra 1 is a fixture row.
    EXPECT_EQ(Query("select count(distinct axf_objectid) from Trees where axf_status=1"), std::to_string(kAdded + 1) + "\n");
}

} // namespace
