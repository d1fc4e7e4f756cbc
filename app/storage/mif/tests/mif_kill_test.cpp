// A child process logs points into a MIF layer and reports each one on a pipe; the parent kills it
// with SIGKILL at a random moment. The reopened layer must hold every reported point with its own
// record, take a further point with its own record, and open in GDAL with our count.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "app/storage/mif/mif_storage.h"
#include "app/storage/mif/tests/mif_test_support.h"
#include "app/storage/tests/child_process.h"
#include "platform/text/format.h"

namespace {

constexpr int kRuns = 30;
const std::wstring kLocal = L"LOCAL_CS[\"Nonearth\",LOCAL_DATUM[\"Nonearth\",0],UNIT[\"Meter\",1]]";

class MifKillTest : public MifDeviceTest {
protected:
    // Point i carries its number in its x and in its Name: a record read with another object shows.
    static bool Append(MifStorage& storage, int i) {
        AttributeValues values{};
        SetAttributeText(values[0], text::Format(L"p%d", i));
        values[1].number = i;
        return storage.AddPoint({double(i), 2.0 * i, 0}, values, nullptr) == 1;
    }
    static void Make(const std::wstring& path, int count) {
        MifStorage storage(path);
        ASSERT_EQ(storage.Create(kGeometryPoint, 0), 1);
        storage.SetCoordinateSystem(kLocal);
        ASSERT_EQ(storage.AddField(kFieldText, L"Name", 20, 0), 1);
        ASSERT_EQ(storage.AddField(kFieldNumeric, L"N", 10, 0), 1);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(Append(storage, i)) << i;
    }
    // The points' numbers, each checked against its record.
    static std::vector<int> Numbers(MifStorage& storage) {
        std::vector<int> numbers;
        for (int i = 0; i < storage.GetFeatureCount(); ++i) {
            MapPoint point;
            AttributeValues values{};
            EXPECT_EQ(storage.GetPoint(i, point), 1) << i;
            EXPECT_EQ(storage.ReadAttributes(i, values, nullptr), 1) << i;
            EXPECT_EQ(std::wstring(values[0].text), text::Format(L"p%d", int(point.x))) << i;
            EXPECT_EQ(values[1].number, point.x) << i;
            EXPECT_EQ(point.y, 2 * point.x) << i;
            numbers.push_back(int(point.x));
        }
        return numbers;
    }
    int GdalCount(const std::string& name) const {
        FILE* pipe = popen(("ogrinfo -ro -so -al '" + Host(name) + "' 2>&1").c_str(), "r");
        std::string output;
        char buffer[4096];
        size_t got;
        while (pipe != nullptr && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        const size_t at = output.find("Feature Count: ");
        return status == 0 && at != std::string::npos ? std::atoi(output.c_str() + at + 15) : -1;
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
                    if (!Append(storage, i) || write(report, &i, sizeof i) != sizeof i)
                        _exit(3);
            });
        ASSERT_TRUE(killed.killed) << run;
        MifStorage storage(path);
        ASSERT_EQ(storage.Open(), 1) << run;
        std::vector<int> numbers = Numbers(storage);
        const int reported = 3 + int(killed.reported.size());
        ASSERT_TRUE(int(numbers.size()) == reported || int(numbers.size()) == reported + 1)
            << "run " << run << ": " << reported << " reported, " << numbers.size() << " stored";
        // Logging goes on after the restart.
        const int next = int(numbers.size());
        ASSERT_TRUE(Append(storage, next)) << run;
        MifStorage again(path);
        ASSERT_EQ(again.Open(), 1) << run;
        numbers = Numbers(again);
        ASSERT_EQ(int(numbers.size()), next + 1) << run;
        for (int i = 0; i <= next; ++i)
            ASSERT_EQ(numbers[i], i) << run;
        EXPECT_EQ(GdalCount(name), next + 1) << run;
    }
}

} // namespace
