// A point trajectory logged on one thread while another reads every feature, and a logged line
// read while it grows: the storage's lock and the line's lock keep both consistent (also run under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/storage/shape/survey_shape_storage.h"
#include "app/storage/shape/tests/shape_test_files.h"

namespace {

class ShapeThreadsTest : public ShapeFilesTest {};

// Every value of feature i is computed from i, so the reader can tell a half-written or mismatched
// feature without sharing data with the logger. Both threads add to one atomic counter, checked
// after the join.
TEST_F(ShapeThreadsTest, a_trajectory_is_logged_while_all_features_are_read) {
    SurveyShapeStorage storage(L"\\My Documents\\track.shp");
    ASSERT_EQ(storage.Create(kGeometryPoint, 1), 1);
    ASSERT_EQ(storage.AddField(kFieldNumeric, L"N", 8, 0), 1);
    constexpr int kPoints = 150;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread logger([&] {
        for (int i = 0; i < kPoints; ++i) {
            AttributeValues values = {};
            values[0].number = i;
            GpsData data;
            data.latitude = 46 + i * 1e-6;
            if (storage.AddPoint({double(i), 2.0 * i, 1}, values, &data) != 1)
                ++failures;
        }
        done = true;
    });
    int passes = 0;
    // The second condition forces one full pass even when the logger finishes before this loop
    // starts.
    while (!done || passes == 0) {
        // Points added after this call wait for the next pass; each index below the count must
        // already be readable with its attributes and GPS data.
        const int count = storage.GetFeatureCount();
        for (int i = 0; i < count; ++i) {
            MapPoint point;
            AttributeValues values = {};
            GpsData data;
            if (!storage.GetPoint(i, point) || !storage.ReadAttributes(i, values, &data) || point.x != i ||
                values[0].number != i || data.latitude != 46 + i * 1e-6)
                ++failures;
        }
        ++passes;
    }
    logger.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(storage.GetFeatureCount(), kPoints);
}

TEST_F(ShapeThreadsTest, a_logged_line_is_read_while_it_grows) {
    ShapeLine3D<CPolyLineZ> line(kGeometryLine, 1);
    std::atomic<bool> done{false};
    std::thread logger([&] {
        for (int i = 0; i < 5000; ++i)
            line.AddPoint({double(i), 0, double(i)});
        done = true;
    });
    int bad = 0;
    while (!done) {
        // Held over the count, the extent and the points, so all describe one moment. A point
        // added between the first two would otherwise push the extent past count - 1.
        Line::Guard guard(line);
        const int count = line.GetPointCount();
        double extent[4];
        line.GetExtent(extent);
        for (int i = 0; i < count; i += 97) {
            MapPoint p;
            line.GetPoint(i, p);
            bad += p.x != i || p.z != i;
        }
        // The x values run from 0 to count - 1, so 150 points must give a largest x of 149. An
        // empty line has no extent to compare.
        if (count > 0 && extent[2] != count - 1)
            ++bad;
    }
    logger.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(line.GetPointCount(), 5000);
}

} // namespace
