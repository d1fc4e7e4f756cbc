// A child process logs points into a MIF layer and reports each one on a pipe; the parent kills it
// with SIGKILL at a random moment. The reopened layer must hold every reported point with its own
// record, take a further point with its own record, and open in GDAL with our count.
#include <gtest/gtest.h>

#include <random>

#include "app/storage/mif/mif_storage.h"
#include "app/storage/mif/tests/mif_test_support.h"
#include "app/storage/tests/child_process.h"
#include "app/storage/tests/logged_points.h"

namespace {

constexpr int kRuns = 30;
const std::wstring kLocal = L"LOCAL_CS[\"Nonearth\",LOCAL_DATUM[\"Nonearth\",0],UNIT[\"Meter\",1]]";

class MifKillTest : public MifDeviceTest {
protected:
    static void Make(const std::wstring& path, int count) {
        MifStorage storage(path);
        ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
        storage.SetCoordinateSystem(kLocal);
        ASSERT_EQ(storage.AddField(kFieldText, L"Name", 20, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldNumeric, L"N", 10, 0), 1);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(storage_testing::AppendNumbered(storage, i)) << i;
    }
};

TEST_F(MifKillTest, every_reported_point_survives_a_kill_with_its_own_record) {
    std::mt19937 random(20261218);
    for (int run = 0; run < kRuns; ++run) {
        const std::string name = "log" + std::to_string(run) + ".mif";
        const std::wstring path(name.begin(), name.end());
        Make(path, 3);
        const auto killed = storage_testing::RunAndKill(
            std::chrono::microseconds(std::uniform_int_distribution<>(3000, 60000)(random)), [&](int report) {
                MifStorage storage(path);
                if (!storage.Open())
                    _exit(2);
                for (int i = 3;; ++i)
                    if (!storage_testing::AppendNumbered(storage, i) || write(report, &i, sizeof i) != sizeof i)
                        _exit(3);
            });
        ASSERT_TRUE(killed.killed) << run;
        MifStorage storage(path);
        ASSERT_EQ(storage.Open(), 1) << run;
        std::vector<int> numbers = storage_testing::NumbersOf(storage);
        const int reported = 3 + int(killed.reported.size());
        ASSERT_TRUE(int(numbers.size()) == reported || int(numbers.size()) == reported + 1)
            << "run " << run << ": " << reported << " reported, " << numbers.size() << " stored";
        // Logging goes on after the restart.
        const int next = int(numbers.size());
        ASSERT_TRUE(storage_testing::AppendNumbered(storage, next)) << run;
        MifStorage again(path);
        ASSERT_EQ(again.Open(), 1) << run;
        numbers = storage_testing::NumbersOf(again);
        ASSERT_EQ(int(numbers.size()), next + 1) << run;
        for (int i = 0; i <= next; ++i)
            ASSERT_EQ(numbers[i], i) << run;
        EXPECT_EQ(storage_testing::GdalFeatureCount(Host(name)), next + 1) << run;
    }
}

} // namespace
