// Points logged into a MIF layer from a worker thread, as the position thread does, while this
// thread reads the layer as the view does; and a line that grows on the worker while it is read.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/storage/mif/mif_storage.h"
#include "app/storage/mif/tests/mif_test_support.h"

namespace {

class MifThreadsTest : public MifDeviceTest {};

TEST_F(MifThreadsTest, LoggingWhileTheViewReads) {
    MifStorage storage(L"log.mif");
    ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
    storage.SetCoordinateSystem(L"LOCAL_CS[\"grid\",LOCAL_DATUM[\"x\",0],UNIT[\"Meter\",1]]");
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"N", 10, 0), 1);
    constexpr int kPoints = 60;
    MifLine track;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread worker([&] {
        AttributeValues values{};
        for (int i = 0; i < kPoints; ++i) {
            values[0].number = i;
            if (storage.AddPoint(MapPoint{static_cast<double>(i), static_cast<double>(2 * i), 0}, values, nullptr) != 1)
                ++failures;
            track.AddPoint(MapPoint{static_cast<double>(i), 0, 0});
        }
        done = true;
    });
    int reads = 0;
    while (!done || reads == 0) {
        const int count = storage.GetFeatureCount();
        if (count > 0) {
            MapPoint point;
            ASSERT_EQ(storage.GetPoint(count - 1, point), 1);
            EXPECT_EQ(point.y, 2 * point.x);
            AttributeValues values{};
            // The record of an existing feature stays readable while later ones are appended.
            ASSERT_EQ(storage.ReadAttributes(count - 1, values, nullptr), 1);
            EXPECT_EQ(values[0].number, point.x);
            double extent[4];
            storage.GetExtent(extent);
            EXPECT_LE(extent[2], kPoints);
        }
        {
            Line::Guard guard(track);
            const int n = track.GetPointCount();
            MapPoint last;
            if (n > 0) {
                ASSERT_EQ(track.GetPoint(n - 1, last), 1);
                EXPECT_EQ(last.x, n - 1);
            }
        }
        ++reads;
    }
    worker.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(storage.GetFeatureCount(), kPoints);
    EXPECT_EQ(track.GetPointCount(), kPoints);
}

} // namespace
