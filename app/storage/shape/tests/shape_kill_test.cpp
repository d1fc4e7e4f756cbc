// A child process appends to or packs a shapefile layer and reports each change on a pipe; the
// parent kills it with SIGKILL at a random moment. The reopened layer must hold every reported
// change, rows aligned with their features, of one generation, and open in GDAL with our count.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "app/storage/shape/shape_storage.h"
#include "app/storage/shape/tests/shape_test_files.h"
#include "app/storage/tests/child_process.h"
#include "app/storage/tests/logged_points.h"
#include "platform/text/format.h"

namespace {

using storage_testing::AppendNumbered;
using storage_testing::NumbersOf;

// A single kill hits one random moment, so each test repeats the attempt to reach different stages
// of a change.
constexpr int kRuns = 30;

class ShapeKillTest : public ShapeFilesTest {
protected:
    // The callers drop the returned storage at once, which closes the files before the child opens
    // them. Failures are reported with `EXPECT` because the fatal `ASSERT` macros cannot be used
    // in a function that returns a value.
    static std::shared_ptr<ShapeStorage> Make(const std::wstring& path, int count) {
        auto storage = std::make_shared<ShapeStorage>(path);
        EXPECT_EQ(storage->Create(kGeometryPoint, 0), 1);
        EXPECT_EQ(storage->AddField(kFieldText, L"NAME", 20, 0), 1);
        EXPECT_EQ(storage->AddField(kFieldNumeric, L"N", 10, 0), 1);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(AppendNumbered(*storage, i)) << i;
        return storage;
    }
    int GdalCount(const std::wstring& path) const { return storage_testing::GdalFeatureCount(HostPath(path)); }
    // Each file ends where its header says: no reserve or cut-off record left behind.
    void ExpectExactLengths(const std::wstring& shp, int count) const {
        const std::string main = Bytes(shp);
        const std::string index = Bytes(ReplaceExtensionOf(shp, L".shx"));
        const std::string table = Bytes(ReplaceExtensionOf(shp, L".dbf"));
        ASSERT_GE(table.size(), 32u);
        EXPECT_EQ(BE(main, 24) * 2ull, main.size());
        // A 100-byte header and 8 bytes a record, compared with the expected count and not only
        // with the header, so that an index cut short with a matching header is caught as well.
        EXPECT_EQ(index.size(), 100u + 8 * count);
        EXPECT_EQ(BE(index, 24) * 2ull, index.size());
        EXPECT_EQ(int(LE(table, 4)), count);
        // Header length and row length are 16-bit values at bytes 8 and 10, but `LE` reads 32
        // bits, hence the masks. The last 1 is the end mark behind the rows.
        EXPECT_EQ(table.size(), (LE(table, 8) & 0xFFFF) + (LE(table, 10) & 0xFFFF) * size_t(count) + 1);
        EXPECT_EQ(table.back(), '\x1a');
    }
    int LeftOvers() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(HostPath(L"\\My Documents"))) {
            const std::string name = entry.path().filename().string();
            // Each name adds 1 at most, even when it matches more than one pattern.
            count += name.rfind("~vfl", 0) == 0 || name.find(".tmp-") != std::string::npos ||
                     name.find(".replacing") != std::string::npos;
        }
        return count;
    }
};

TEST_F(ShapeKillTest, every_reported_append_survives_a_kill_and_rows_stay_aligned) {
    // The fixed seed repeats the same delays on each run. How far the child gets in that time
    // still varies with the machine.
    std::mt19937 random(20261218);
    for (int run = 0; run < kRuns; ++run) {
        const std::wstring path = text::Format(L"\\My Documents\\append%d.shp", run);
        Make(path, 3);
        const auto killed = storage_testing::RunAndKill(
            std::chrono::microseconds(std::uniform_int_distribution<>(3000, 60000)(random)), [&](int report) {
                ShapeStorage storage(path);
                // The child leaves through `_exit`, which skips destructors and exit handlers, so
                // it cannot tidy up the files or the state it shares with the test run. Code 2
                // means the layer did not open, 3 that a change or its report failed.
                if (!storage.Open())
                    _exit(2);
                // `Make` stored 0 to 2, so the child goes on with 3. The number is reported only
                // after the append returned, which makes a report a promise that the feature is
                // stored.
                for (int i = 3;; ++i)
                    if (!AppendNumbered(storage, i) || write(report, &i, sizeof i) != sizeof i)
                        _exit(3);
            });
        // A child that ended by itself, for instance with code 2 or 3, fails the run here.
        ASSERT_TRUE(killed.killed) << run;
        // GDAL reads the files as the kill left them, before anything mends them.
        const int gdalCount = GdalCount(path);
        int stored = 0;
        {
            ShapeStorage storage(path);
            ASSERT_EQ(storage.Open(), 1) << run;
            const std::vector<int> numbers = NumbersOf(storage);
            const int reported = 3 + int(killed.reported.size());
            // One more than reported is allowed, since the kill can fall between the append and
            // its report. Two more is impossible, as the child reports each append before the
            // next.
            ASSERT_TRUE(int(numbers.size()) == reported || int(numbers.size()) == reported + 1)
                << "run " << run << ": " << reported << " reported, " << numbers.size() << " stored";
            // Each row holds the number of its feature, so a lost, doubled or shifted row shows as
            // a mismatch here.
            for (int i = 0; i < int(numbers.size()); ++i)
                ASSERT_EQ(numbers[i], i) << run;
            EXPECT_EQ(gdalCount, int(numbers.size())) << run;
            EXPECT_EQ(LeftOvers(), 0) << run;
            // Logging goes on where the kill stopped it.
            stored = int(numbers.size());
            // The next number equals the count so far, which keeps the numbers consecutive for
            // later checks.
            ASSERT_TRUE(AppendNumbered(storage, stored++)) << run;
        }
        // What the killed run left past the headers is gone once the files are closed.
        ExpectExactLengths(path, stored);
        ShapeStorage reopened(path);
        ASSERT_EQ(reopened.Open(), 1) << run;
        EXPECT_EQ(int(NumbersOf(reopened).size()), stored) << run;
    }
}

// The child always deletes feature 0, and each deletion packs the files anew, so the kill can fall
// at any step of a pack. What remains must be the tail of the original numbers, without gaps.
TEST_F(ShapeKillTest, a_pack_cut_off_anywhere_leaves_the_layer_of_one_generation) {
    std::mt19937 random(20261219);
    constexpr int kCount = 300;
    for (int run = 0; run < kRuns; ++run) {
        const std::wstring path = text::Format(L"\\My Documents\\pack%d.shp", run);
        Make(path, kCount);
        const auto killed = storage_testing::RunAndKill(
            std::chrono::microseconds(std::uniform_int_distribution<>(500, 40000)(random)), [&](int report) {
                ShapeStorage storage(path);
                if (!storage.Open())
                    _exit(2);
                for (int i = 0; i < kCount; ++i)
                    if (!storage.DeleteFeature(0) || write(report, &i, sizeof i) != sizeof i)
                        _exit(3);
                // When all 300 deletions are done before the kill comes, the child waits here so
                // that it still dies by the signal and `killed` holds.
                pause();
            });
        ASSERT_TRUE(killed.killed) << run;
        ShapeStorage storage(path);
        ASSERT_EQ(storage.Open(), 1) << run;
        const std::vector<int> numbers = NumbersOf(storage);
        const int deleted = kCount - int(numbers.size());
        const int reported = int(killed.reported.size());
        ASSERT_TRUE(deleted == reported || deleted == reported + 1)
            << "run " << run << ": " << reported << " reported, " << deleted << " deleted";
        // After 40 deletions the first feature left is number 40 and the last 299. A mix of old
        // and new files would break this run.
        for (int i = 0; i < int(numbers.size()); ++i)
            ASSERT_EQ(numbers[i], deleted + i) << run;
        EXPECT_EQ(GdalCount(path), int(numbers.size())) << run;
        EXPECT_EQ(LeftOvers(), 0) << run;
    }
}

} // namespace
