// A logging child killed at random moments: the recovery file it leaves must hold exactly the line
// of a completed rewrite, never a damaged file, and once a rewrite completed never nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "app/frame/kvb_doc.h"
#include "app/map/tests/fake_layer.h"
#include "app/receiver/position/tests/scripted_receiver.h"
#include "app/storage/shape/survey_shape_file.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

namespace {

constexpr int kStepsPerRewrite = 10; // ten seconds of epochs at one a second, then the rewrite

// Logs vertex k at (k + 1, 2 (k + 1), (k + 1) / 2) by time, one each epoch, and after each rewrite
// reports on `report` how many vertices it wrote. Never returns.
[[noreturn]] void LogUntilKilled(const std::wstring& layerPath, int report) {
    FakeLayer layer(layerPath);
    layer.storage.kind = kGeometryLine;
    MemoryLine line(100000000);
    LogState state;
    state.Reset();
    state.SetEpochsPerSecond(1);
    state.Start(&line, &layer, 0, 1.0, 0);
    for (int step = 1;; ++step) {
        const int32_t before = line.GetPointCount();
        state.Step(step, 2.0 * step, 0.5 * step, false, nullptr);
        if (step % kStepsPerRewrite == 0 && write(report, &before, sizeof before) != sizeof before)
            _exit(2);
    }
}

class LineRecoveryKillTest : public files::testing::TempRoot {};

TEST_F(LineRecoveryKillTest, recovery_holds_the_last_completed_rewrite) {
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    const std::wstring layerPath = L"\\My Documents\\track.shp";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // The kill comes after a random number of reported rewrites (none included), at a random moment
    // within the next ones, so that a slow machine still kills mid-rewrite.
    std::uniform_int_distribution<int> rewrites(0, 3);
    std::uniform_int_distribution<int> delay(0, 40);
    int reportedRuns = 0;
    int32_t largest = 0;
    for (int run = 0; run < 25; ++run) {
        files::DeleteFile(layerPath + L".log");
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            LogUntilKilled(layerPath, pipes[1]);
        }
        close(pipes[1]);
        int32_t count = 0;
        int32_t lastReported = -1;
        const int waitRewrites = rewrites(random);
        for (int i = 0; i < waitRewrites && read(pipes[0], &count, sizeof count) == sizeof count; ++i)
            lastReported = count;
        const int waitMs = delay(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(pipes[0], &count, sizeof count) == sizeof count)
            lastReported = count;
        close(pipes[0]);

        MapFile map;
        auto* layer = new FakeLayer(layerPath);
        layer->storage.kind = kGeometryLine;
        map.AddLayer(layer);
        CKVBDoc::RecoverLoggedFeatures(map);
        const std::string label = "seed " + std::to_string(seed) + " run " + std::to_string(run) + ", " +
                                  std::to_string(waitRewrites) + " rewrites and " + std::to_string(waitMs) +
                                  " ms, last reported " + std::to_string(lastReported);
        const auto& lines = layer->storage.lines;
        if (lastReported < 0) {
            // Nothing reported: no file, or the first rewrite finished just before the kill.
            ASSERT_LE(lines.size(), 1u) << label;
            if (!lines.empty()) {
                EXPECT_EQ(lines[0].size(), static_cast<size_t>(kStepsPerRewrite - 1)) << label;
            }
            continue;
        }
        ++reportedRuns;
        largest = std::max(largest, lastReported);
        ASSERT_EQ(lines.size(), 1u) << label;
        const size_t recovered = lines[0].size();
        // The reported rewrite, or the next one when it completed before its report went out.
        EXPECT_TRUE(recovered == static_cast<size_t>(lastReported) ||
                    recovered == static_cast<size_t>(lastReported + kStepsPerRewrite))
            << label << ", recovered " << recovered;
        for (size_t k = 0; k < recovered; ++k) {
            const double step = static_cast<double>(k + 1);
            const MapPoint& p = lines[0][k];
            ASSERT_TRUE(p.x == step && p.y == 2 * step && p.z == step / 2) << label << " vertex " << k;
        }
        EXPECT_FALSE(files::FileExists(layerPath + L".log")) << label;
    }
    std::printf("runs with a completed rewrite: %d of 25, longest line %d vertices\n", reportedRuns, largest);
}

// The document logging a line by time into a line shapefile job, one vertex per epoch of the
// position thread; after each epoch it reports the vertices logged so far. Never returns.
[[noreturn]] void LogJobUntilKilled(const std::wstring& jobPath, int report) {
    CKVBDoc doc;
    if (!doc.OnOpenDocument(jobPath) || doc.jobReady != 1)
        _exit(3);
    AppSettings& settings = doc.Settings();
    settings.SurveyMode = 0;
    settings.SurveyType = 2;
    settings.LogMode = 0;
    settings.LogTimeInterval = 1;
    settings.RecRawData = false;
    auto receiver = std::make_unique<ScriptedReceiver>();
    ScriptedReceiver* feed = receiver.get();
    doc.SetReceiver(std::move(receiver));
    feed->HoldIdle(true);
    doc.Process().Start();
    feed->Publish(Epoch(0, 15, 10));
    if (doc.LogFeature(0) != 0 || !doc.LoggingState(0).IsActive())
        _exit(4);
    for (int k = 1;; ++k) {
        feed->Publish(Epoch(0, 15 + k * 1e-5, 10 + k));
        const int32_t logged = doc.slots[0].line->GetPointCount();
        if (write(report, &logged, sizeof logged) != sizeof logged)
            _exit(2);
    }
}

class DocumentKillTest : public files::testing::TempRoot {};

TEST_F(DocumentKillTest, reopened_job_stores_the_last_rewrite_at_most_ten_seconds_behind) {
    KRAVStartLibrary(Root().c_str(), files::kProgramFile);
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 400);
    int recoveredRuns = 0;
    for (int run = 0; run < 12; ++run) {
        const std::wstring jobPath = L"\\My Documents\\track" + std::to_wstring(run) + L".shp";
        {
            SurveyShapeFile job(kGeometryLine);
            job.SetCoordinateSystem(GetWgs84Wkt());
            ASSERT_EQ(job.Save(jobPath), 1);
        }
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            LogJobUntilKilled(jobPath, pipes[1]);
        }
        close(pipes[1]);
        // The kill comes once the child has logged a first vertex, at a random moment after.
        int32_t logged = 0, lastReported = -1;
        if (read(pipes[0], &logged, sizeof logged) == sizeof logged)
            lastReported = logged;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(pipes[0], &logged, sizeof logged) == sizeof logged)
            lastReported = logged;
        close(pipes[0]);
        const std::string label = "seed " + std::to_string(seed) + " run " + std::to_string(run) + ", last reported " +
                                  std::to_string(lastReported);
        ASSERT_TRUE(WIFSIGNALED(status)) << label << ", child status " << status;
        ASSERT_GT(lastReported, 0) << label;

        CKVBDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(jobPath)) << label;
        VectorStorage* storage = static_cast<VectorLayer*>(reopened.GetJobMap().GetVectorLayer(0))->GetStorage();
        if (lastReported < kStepsPerRewrite) {
            // No rewrite completed before the kill could be seen: at most the first one's line.
            ASSERT_LE(storage->GetFeatureCount(), 1) << label;
        } else {
            ASSERT_EQ(storage->GetFeatureCount(), 1) << label;
        }
        if (storage->GetFeatureCount() == 0)
            continue;
        ++recoveredRuns;
        std::unique_ptr<Line> line = storage->NewLine();
        ASSERT_EQ(storage->GetLine(0, *line), 1) << label;
        const int recovered = line->GetPointCount();
        // A rewrite holds the vertices before its epoch's: 9, 19, 29... at one epoch a second.
        EXPECT_EQ(recovered % kStepsPerRewrite, kStepsPerRewrite - 1) << label << ", recovered " << recovered;
        EXPECT_LE(lastReported - recovered, kStepsPerRewrite) << label << ", recovered " << recovered;
        for (int k = 0; k < recovered; ++k) {
            MapPoint p;
            line->GetPoint(k, p);
            ASSERT_NEAR(p.x, 15 + (k + 1) * 1e-5, 1e-9) << label << " vertex " << k;
        }
        EXPECT_FALSE(files::FileExists(jobPath + L".log")) << label;
    }
    std::printf("runs with a recovered line: %d of 12\n", recoveredRuns);
}

} // namespace
