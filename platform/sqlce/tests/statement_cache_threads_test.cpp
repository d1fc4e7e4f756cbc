/*
 * Lets four threads query one DataSource at the same time and checks that none receives another's
 * row. The table is filled through a separate connection that is closed before the source opens
 * the file. KeyOf then executes, reads and closes one rowset per call, so statements keep going
 * out and coming back while the threads run.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/sqlce/data_source.h"

namespace {

using namespace sqlce;

// The key of the one row a query gives, or -1.
int64_t KeyOf(DataSource& source, const std::string& sql) {
    std::unique_ptr<Rowset> rowset;
    const Binding binding = {1, 8, 0, 4, 8, kTypeR8, 0, 0};
    int accessor = 0;
    int obtained = 0;
    uint8_t buffer[16];
    // The chain stops at the first failure, so the rowset is used only after Execute succeeded and
    // the buffer is read only after GetData filled it.
    if (source.Execute(sql, &rowset) != kOk || rowset->CreateAccessor(&binding, 1, sizeof buffer, accessor) != kOk ||
        rowset->GetNextRows(obtained) != kOk || obtained != 1 || rowset->GetData(accessor, buffer) != kOk)
        return -1;
    double key = 0;
    std::memcpy(&key, buffer + 8, sizeof key);
    return static_cast<int64_t>(key);
}

TEST(StatementCacheThreads, threads_sharing_a_data_source_each_read_their_own_rows) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("sqlce-threads-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".db"))
            .string();
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE a(id INTEGER PRIMARY KEY); INSERT INTO a VALUES(1), (2), (3), (4);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    DataSource source;
    ASSERT_EQ(source.Initialize(path), kOk);
    // The same text with each thread's key: one thread's statement is out while another asks.
    int wrong[4] = {};
    std::thread threads[4];
    for (int t = 0; t < 4; ++t)
        threads[t] = std::thread([&source, &wrong, t] {
            const std::string sql = "select id from a where id = '" + std::to_string(t + 1) + "'";
            // Mismatches are counted, 300 queries per thread. Each thread writes its own slot and
            // the slots are read after the joins, so they need no lock.
            for (int i = 0; i < 300; ++i)
                if (KeyOf(source, sql) != t + 1)
                    ++wrong[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    source.Uninitialize();
    std::filesystem::remove(path);
}

} // namespace
