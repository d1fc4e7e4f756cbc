// The position thread logs into a DXF layer while the user interface thread reads the job.
#include "app/storage/dxf/dxf_line.h"
#include "app/storage/dxf/tests/dxf_job_fixture.h"

#include <atomic>
#include <thread>

using dxfjob::JobTest;
using dxfjob::Values;

class DxfJobThreads : public JobTest {};

TEST_F(DxfJobThreads, logging_while_the_view_reads) {
    const std::wstring job = L"\\My Documents\\threads.dxf";
    DxfMap map(job);
    ASSERT_EQ(map.Save(job), 1);
    DxfStorage& points = NewLayer(map, L"Points", {L"Name"});
    DxfStorage& lines = NewLayer(map, L"Lines");
    constexpr int kPoints = 120;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // The lambda captures by reference, so the map, both layers and the atomics have to outlive
    // the thread until the join.
    std::thread logger([&] {
        for (int i = 0; i < kPoints; ++i) {
            if (points.AddPoint({double(i), double(i) / 2, 1}, Values{L"p"}.slots, nullptr) != 1)
                ++failures;
            // Holds for i = 0, 20, 40, 60, 80 and 100, which gives the 6 lines expected at the
            // end.
            if (i % 20 == 0) {
                DxfLine line;
                line.AddPoint({0, 0, 0});
                line.AddPoint({double(i), 1, 0});
                if (lines.AddLine(line, nullptr) != 1)
                    ++failures;
            }
        }
        done = true;
    });
    int reads = 0;
    // The checks in this loop are EXPECT, not ASSERT: a fatal check would return before the join,
    // and destroying a joinable std::thread ends the process through std::terminate.
    while (!done) {
        // Points are only appended here, so count - 1 stays a valid index even if the logger adds
        // more before the reads below.
        const int count = points.GetFeatureCount();
        if (count > 0) {
            MapPoint p;
            EXPECT_EQ(points.GetPoint(count - 1, p), 1);
            AttributeValues values;
            EXPECT_EQ(points.ReadAttributes(count - 1, values, nullptr), 1);
            EXPECT_EQ(std::wstring(values[0].text), L"p");
        }
        double extent[4];
        lines.GetExtent(extent);
        map.RescaleAttributes();
        ++reads;
    }
    logger.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(points.GetFeatureCount(), kPoints);
    EXPECT_EQ(lines.GetFeatureCount(), 6);
}
