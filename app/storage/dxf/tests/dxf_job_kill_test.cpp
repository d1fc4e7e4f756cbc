// A child process logs points into a DXF job and rewrites its schema in a loop; a save hook kills
// it at one stage of its n-th drawing or schema save (written, flushed, renamed). Every reopen must
// give the old or the new job, never less: all layers and fields, and the points of either side.
#include "app/storage/dxf/tests/dxf_job_fixture.h"

#include <csignal>
#include <sys/wait.h>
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
        if (trees->AddPoint({10.0 + i, 20, 0}, Values{L"n"}.slots, nullptr) != 1 || map.WriteSchema() != 1)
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
        {DxfMap::kDrawingWritten, "drawing written"},   {DxfMap::kDrawingFlushed, "drawing flushed"},
        {DxfMap::kDrawingRenamed, "drawing renamed"},   {DxfMap::kSchemaWritten, "schema written"},
        {DxfMap::kSchemaFlushed, "schema flushed"},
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
            // Killed in save n of the drawing: n - 1 points were added before it, and that save
            // itself either counts or does not. A schema save follows a completed point.
            const int points = Layer(map, L"Trees")->GetFeatureCount();
            const bool drawing = c.stage <= DxfMap::kDrawingRenamed;
            const int oldCount = kStartPoints + n - (drawing ? 1 : 0);
            EXPECT_TRUE(points == oldCount || points == oldCount + (drawing ? 1 : 0)) << label << ": " << points;
            EXPECT_FALSE(files::FileExists(L"\\My Documents\\kill.tmp")) << label;
            EXPECT_FALSE(files::FileExists(L"\\My Documents\\kill.dft")) << label;
            for (int f = 0; f < points; ++f)
                EXPECT_EQ(ReadValues(*Layer(map, L"Trees"), f).size(), 1u) << label;
        }
    }
}
