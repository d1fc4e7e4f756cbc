// A child process logs points into a DXF job (each stored at the end of the file), rewrites the
// drawing whole and its schema in a loop; a save hook kills it at one stage of its n-th store,
// drawing or schema save, or a random moment kills it. Every reopen must give the old or the new
// job, never less: all layers and fields, and the points of either side, each with its values.
#include "app/storage/dxf/tests/dxf_job_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using dxfjob::JobTest;
using dxfjob::Values;

namespace {

const std::wstring kJob = L"\\My Documents\\kill.dxf";
constexpr int kStartPoints = 2;

DxfMap::SaveStage g_stage;
int g_remaining = 0;

void KillAtStage(DxfMap::SaveStage stage) {
    if (stage == g_stage && --g_remaining == 0)
        raise(SIGKILL);
}

[[noreturn]] void SaveUntilKilled() {
    DxfMap map(kJob);
    if (map.Open(kJob) != 1)
        _exit(2);
    DxfMap::SetSaveHook(KillAtStage);
    DxfStorage* trees = map.GetStorage(0);
    for (int i = 0;; ++i) {
        if (trees->AddPoint({10.0 + i, 20, 0}, Values{L"n"}.slots, nullptr) != 1 || trees->Commit() != 1 ||
            map.WriteSchema() != 1)
            _exit(3);
    }
}

} // namespace

class DxfJobKill : public JobTest {};

TEST_F(DxfJobKill, a_save_killed_at_any_stage_leaves_the_old_or_the_new_job) {
    struct Case {
        DxfMap::SaveStage stage;
        const char* label;
    };
    const Case cases[] = {
        {DxfMap::kDrawingWritten, "drawing written"}, {DxfMap::kDrawingFlushed, "drawing flushed"},
        {DxfMap::kDrawingRenamed, "drawing renamed"}, {DxfMap::kSchemaWritten, "schema written"},
        {DxfMap::kSchemaFlushed, "schema flushed"},   {DxfMap::kTailRecorded, "store recorded"},
        {DxfMap::kTailWritten, "store written"},      {DxfMap::kTailFlushed, "store flushed"},
    };
    for (const Case& c : cases) {
        for (int n = 1; n <= 3; ++n) {
            const std::string label = std::string(c.label) + " #" + std::to_string(n);
            {
                DxfMap map(kJob);
                ASSERT_EQ(map.Save(kJob), 1);
                DxfStorage& trees = NewLayer(map, L"Trees", {L"Name"});
                NewLayer(map, L"Empty", {L"Kept only in the schema"});
                for (int i = 0; i < kStartPoints; ++i)
                    ASSERT_EQ(trees.AddPoint({double(i), 0, 0}, Values{L"s"}.slots, nullptr), 1);
                ASSERT_EQ(map.WriteSchema(), 1);
            }
            g_stage = c.stage;
            g_remaining = n;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
                SaveUntilKilled();
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << label << " status " << status;

            DxfMap map(kJob);
            ASSERT_EQ(map.Open(kJob), 1) << label;
            EXPECT_EQ(LayerNames(map), (std::vector<std::wstring>{L"Trees", L"Empty"})) << label;
            ASSERT_NE(Layer(map, L"Empty"), nullptr) << label;
            EXPECT_EQ(FieldNames(*Layer(map, L"Empty")), (std::vector<std::wstring>{L"Kept only in the schema"}))
                << label;
            // Killed in store n of a point: n - 1 points were stored before it, and that point is
            // there or not. The drawing and schema saves of round n follow its completed point.
            const int points = Layer(map, L"Trees")->GetFeatureCount();
            const bool store = c.stage >= DxfMap::kTailRecorded;
            const int oldCount = kStartPoints + n - (store ? 1 : 0);
            EXPECT_TRUE(points == oldCount || points == oldCount + (store ? 1 : 0)) << label << ": " << points;
            EXPECT_FALSE(files::FileExists(L"\\My Documents\\kill.end")) << label;
            EXPECT_FALSE(files::FileExists(L"\\My Documents\\kill.tmp")) << label;
            EXPECT_FALSE(files::FileExists(L"\\My Documents\\kill.dft")) << label;
            for (int f = 0; f < points; ++f)
                EXPECT_EQ(ReadValues(*Layer(map, L"Trees"), f).size(), 1u) << label;
        }
    }
}

namespace {

// Logs points for ever, reporting the count stored after each.
[[noreturn]] void StoreUntilKilled(int report) {
    DxfMap map(kJob);
    if (map.Open(kJob) != 1)
        _exit(2);
    DxfStorage* trees = map.GetStorage(0);
    for (std::int32_t stored = trees->GetFeatureCount();; ++stored) {
        if (trees->AddPoint({10.0 + stored, 20, 0}, Values{L"n"}.slots, nullptr) != 1)
            _exit(3);
        const std::int32_t count = stored + 1;
        if (write(report, &count, sizeof count) != sizeof count)
            _exit(4);
    }
}

} // namespace

TEST_F(DxfJobKill, a_store_killed_at_a_random_moment_keeps_every_point_stored_before_it) {
    {
        DxfMap map(kJob);
        ASSERT_EQ(map.Save(kJob), 1);
        DxfStorage& trees = NewLayer(map, L"Trees", {L"Name"});
        ASSERT_EQ(trees.AddPoint({0, 0, 0}, Values{L"s"}.slots, nullptr), 1);
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> reports(0, 20);
    std::uniform_int_distribution<int> delay(0, 15);
    std::int32_t stored = 1;
    for (int run = 0; run < 30; ++run) {
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            StoreUntilKilled(pipes[1]);
        }
        close(pipes[1]);
        std::int32_t count = 0;
        const int waitReports = reports(random);
        for (int i = 0; i < waitReports && read(pipes[0], &count, sizeof count) == sizeof count; ++i)
            stored = count;
        const int waitMs = delay(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(pipes[0], &count, sizeof count) == sizeof count)
            stored = count;
        close(pipes[0]);
        const std::string label = "seed " + std::to_string(seed) + " run " + std::to_string(run) + ", " +
                                  std::to_string(waitReports) + " reports and " + std::to_string(waitMs) + " ms";

        DxfMap map(kJob);
        ASSERT_EQ(map.Open(kJob), 1) << label;
        DxfStorage* trees = Layer(map, L"Trees");
        ASSERT_NE(trees, nullptr) << label;
        // Every reported point, and the one being stored whole or not at all.
        const int points = trees->GetFeatureCount();
        ASSERT_TRUE(points == stored || points == stored + 1) << label << ": " << points << " of " << stored;
        for (int f = 0; f < points; ++f) {
            ASSERT_EQ(ReadValues(*trees, f), (std::vector<std::wstring>{f == 0 ? L"s" : L"n"})) << label << " " << f;
            MapPoint p;
            ASSERT_EQ(trees->GetPoint(f, p), 1) << label;
            EXPECT_EQ(p.x, f == 0 ? 0.0 : 10.0 + f) << label << " " << f;
        }
        EXPECT_FALSE(files::FileExists(L"\\My Documents\\kill.end")) << label;
        stored = points;
    }
}

// The record of the stores left beside a job, as a crash leaves it (its removal at the close not
// on disk yet, or the job's last store not whole): the next open keeps a store that is whole,
// undoes one that is not, and drops a record cut short or one of a job that was replaced since.
TEST_F(DxfJobKill, a_record_left_beside_the_job_keeps_a_whole_store_and_undoes_a_broken_one) {
    struct Case {
        const char* label;
        int cutStore;   // bytes of the last store's end missing from the job
        bool cutRecord; // the record itself cut short
        bool replaced;  // the job written whole after the record was taken
        int points;
    };
    const Case cases[] = {
        {"whole store", 0, false, false, 3},
        {"store cut short", 5, false, false, 2},
        {"record cut short", 0, true, false, 3},
        {"job replaced since", 0, false, true, 4},
    };
    for (const Case& c : cases) {
        std::string record;
        std::wstring recordPath;
        {
            DxfMap map(kJob);
            ASSERT_EQ(map.Save(kJob), 1);
            ASSERT_EQ(NewLayer(map, L"Trees", {L"Name"}).AddPoint({0, 0, 0}, Values{L"s"}.slots, nullptr), 1);
        }
        {
            DxfMap map(kJob);
            ASSERT_EQ(map.Open(kJob), 1) << c.label;
            DxfStorage& trees = *Layer(map, L"Trees");
            // At the first point's place: the attributes' text height stays, so the close writes nothing.
            for (int i = 1; i < 3; ++i)
                ASSERT_EQ(trees.AddPoint({0, 0, 0}, Values{L"s"}.slots, nullptr), 1);
            recordPath = map.GetTailRecordPath();
            ASSERT_TRUE(files::ReadBinaryFile(recordPath, record)) << c.label;
            if (c.replaced) {
                ASSERT_EQ(trees.AddPoint({0, 0, 0}, Values{L"s"}.slots, nullptr), 1);
                ASSERT_EQ(trees.WriteAttributes(0, Values{L"t"}.slots), 1); // a whole write
            }
        }
        ASSERT_FALSE(files::FileExists(recordPath)) << c.label;
        if (c.cutStore > 0) // in place, as a crash leaves the file
            std::filesystem::resize_file(Host("My Documents/kill.dxf"), FileText(kJob).size() - c.cutStore);
        WriteText(recordPath, c.cutRecord ? record.substr(0, record.size() / 2) : record);

        DxfMap map(kJob);
        ASSERT_EQ(map.Open(kJob), 1) << c.label;
        ASSERT_NE(Layer(map, L"Trees"), nullptr) << c.label;
        EXPECT_EQ(Layer(map, L"Trees")->GetFeatureCount(), c.points) << c.label;
        EXPECT_FALSE(files::FileExists(recordPath)) << c.label;
    }
}
