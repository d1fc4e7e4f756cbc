// A child process logs points into an AXF job and reports each stored point on a pipe; the parent
// kills it with SIGKILL at a random moment. The job must pass SQLite's integrity check and hold
// every reported point, in order, and at most one more.
#include <gtest/gtest.h>

#include <random>

#include "app/storage/axf/axf_layer.h"
#include "app/storage/axf/axf_map.h"
#include "app/storage/axf/tests/axf_test_support.h"
#include "app/storage/tests/child_process.h"

namespace {

class AxfKillTest : public axftest::JobTest {};

TEST_F(AxfKillTest, every_reported_point_survives_a_kill) {
    std::mt19937 random(20261220);
    for (int run = 0; run < 30; ++run) {
        const std::wstring path = MakeJob("kill" + std::to_string(run) + ".axf", {"job.sql"});
        const auto killed = storage_testing::RunAndKill(
            std::chrono::microseconds(std::uniform_int_distribution<>(40000, 160000)(random)), [&](int report) {
                SqlCompact::Map map(path);
                if (map.Open(path) != 1)
                    _exit(2);
                auto& trees = static_cast<SqlCompact::Layer*>(map.GetVectorLayer(0))->GetAxfStorage();
                for (int i = 0;; ++i) {
                    AttributeValues values{};
                    values[2].number = i; // Girth
                    if (trees.AddPoint({100.0 + i, 200.0 + i, 0}, values, nullptr) != 1 ||
                        write(report, &i, sizeof i) != sizeof i)
                        _exit(3);
                }
            });
        ASSERT_TRUE(killed.killed) << run;
        EXPECT_EQ(Query("pragma integrity_check"), "ok\n") << run;
        const std::string girths = Query("select Girth from Trees where shape_x >= 100 order by axf_objectid");
        std::string expected;
        for (size_t i = 0; i < killed.reported.size(); ++i)
            expected += std::to_string(i) + "\n";
        const std::string next = expected + std::to_string(killed.reported.size()) + "\n";
        EXPECT_TRUE(girths == expected || girths == next)
            << "run " << run << ": " << killed.reported.size() << " reported, stored:\n"
            << girths;
        SqlCompact::Map reopened(path);
        ASSERT_EQ(reopened.Open(path), 1) << run;
    }
}

} // namespace
