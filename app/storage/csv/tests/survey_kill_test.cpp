// A child process logs points into a survey job through a logging slot and reports each stored
// point on a pipe; the parent kills it with SIGKILL at a random moment. The reopened job must hold
// every reported point exactly, and at most one more (stored, but killed before it was reported).
#include <gtest/gtest.h>

#include "app/map/attribute_value.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/storage/csv/survey_job.h"
#include "app/storage/csv/survey_layer.h"
#include "app/storage/tests/child_process.h"
#include "platform/text/format.h"

#include <chrono>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// Exactly representable at the grid record's three decimals.
MapPoint Expected(int i) {
    return {500000.0 + i * 0.125, 5100000.0 + i * 0.25, i * 0.5};
}

[[noreturn]] void LogUntilKilled(const std::wstring& path, int report) {
    SurveyJob job;
    if (!job.Open(path))
        _exit(2);
    auto* layer = dynamic_cast<VectorLayer*>(job.GetVectorLayer(0));
    LogState slot;
    slot.Reset();
    AttributeValues next{};
    SetAttributeText(next[0], L"0001");
    slot.StartVertices(layer, next, 0, 0.0, false); // by time, every epoch a point
    for (int i = 0;; ++i) {
        GpsData data;
        data.status = 5;
        data.satellites = 9 + i % 5;
        const MapPoint p = Expected(i);
        if (!slot.Step(p.x, p.y, p.z, false, &data) || write(report, &i, sizeof i) != sizeof i)
            _exit(3);
    }
}

class SurveyKillTest : public DeviceRootTest {};

TEST_F(SurveyKillTest, every_reported_point_survives_a_kill) {
    files::CreateFolders(L"\\My Documents");
    std::mt19937 random(20261217);
    for (int run = 0; run < 30; ++run) {
        const std::wstring path = text::Format(L"\\My Documents\\kill%d.csv", run);
        {
            SurveyJob job;
            ASSERT_TRUE(job.Save(path));
        }
        const auto killed =
            storage_testing::RunAndKill(std::chrono::microseconds(std::uniform_int_distribution<>(500, 40000)(random)),
                                        [&](int report) { LogUntilKilled(path, report); });
        ASSERT_TRUE(killed.killed) << "run " << run << ": the child stopped by itself";
        const std::vector<int>& reported = killed.reported;

        SurveyJob job;
        ASSERT_TRUE(job.Open(path)) << "run " << run;
        VectorStorage* storage = dynamic_cast<VectorLayer*>(job.GetVectorLayer(0))->GetStorage();
        const int stored = storage->GetFeatureCount();
        const int count = static_cast<int>(reported.size());
        EXPECT_TRUE(stored == count || stored == count + 1)
            << "run " << run << ": " << count << " reported, " << stored << " stored";
        for (int i = 0; i < stored; ++i) {
            if (i < count) {
                ASSERT_EQ(reported[i], i);
            }
            MapPoint point;
            ASSERT_TRUE(storage->GetPoint(i, point));
            EXPECT_EQ(point.x, Expected(i).x);
            EXPECT_EQ(point.y, Expected(i).y);
            EXPECT_EQ(point.z, Expected(i).z);
            AttributeValues values{};
            GpsData data;
            ASSERT_TRUE(storage->ReadAttributes(i, values, &data));
            EXPECT_EQ(std::wstring(values[0].text), text::Format(L"%04d", i + 1));
            EXPECT_EQ(data.satellites, 9 + i % 5);
        }
    }
}

} // namespace
