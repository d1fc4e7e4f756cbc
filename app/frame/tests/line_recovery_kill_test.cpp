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

} // namespace
