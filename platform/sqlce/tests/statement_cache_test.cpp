/*
 * Runs queries through a DataSource and compares the results with a second, plain SQLite
 * connection to the same temporary file. The fixture fills the file through the raw connection
 * before the provider opens it, and closes both before deleting it. Ids reads a result through a
 * Rowset and its accessor, while RawIds gives the same text to SQLite directly, so a difference
 * between them points at the provider. Statements counts what is prepared on the provider's
 * connection, which is how the tests observe a statement being shared, kept or dropped.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sqlce/data_source.h"

namespace {

using namespace sqlce;

// Values of every storage class in columns of TEXT, REAL, INTEGER and no affinity.
constexpr const char* kSchema =
    "CREATE TABLE a(id INTEGER PRIMARY KEY, t TEXT, r REAL, i INTEGER, n);"
    "INSERT INTO a VALUES(1, '5', 5, 5, 5), (2, '5.0', 5.5, 6, '5'), (3, 'x', NULL, NULL, 5.5),"
    " (4, '05', 0.1, -1, 0.1), (5, 'it''s', 1e300, 7, 'it''s'), (6, NULL, -2.5, 9223372036854775807, x'35');";

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the file name, so tests of this fixture running side by side
        // do not share a database.
        path_ = (std::filesystem::temp_directory_path() /
                 ("sqlce-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                    .string();
        // A file left by an interrupted run would make CREATE TABLE fail.
        std::filesystem::remove(path_);
        ASSERT_EQ(sqlite3_open(path_.c_str(), &raw_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw_, kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(source_.Initialize(path_), kOk);
    }
    void TearDown() override {
        // One test has already called Uninitialize by this point, so a second call has to be
        // harmless.
        source_.Uninitialize();
        sqlite3_close(raw_);
        std::filesystem::remove(path_);
    }

    // The first column of every row, through the provider, as "1 2 3".
    static std::string Ids(Rowset& rowset, int limit = -1) {
        // Column 1 is delivered as a double at offset 8 of the 16-byte row buffer, where the
        // memcpy below picks it up.
        const Binding binding = {1, 8, 0, 4, 8, kTypeR8, 0, 0};
        int accessor = 0;
        if (rowset.CreateAccessor(&binding, 1, 16, accessor) != kOk)
            return "no accessor";
        std::string out;
        uint8_t buffer[16];
        int obtained = 0;
        // A limit of -1 counts down away from zero and reads to the end. A limit of 1 stops before
        // a second GetNextRows, so the next call on the same rowset continues with the following
        // row.
        while (limit-- != 0 && rowset.GetNextRows(obtained) == kOk && obtained == 1 &&
               rowset.GetData(accessor, buffer) == kOk) {
            double value = 0;
            std::memcpy(&value, buffer + 8, sizeof value);
            out += (out.empty() ? "" : " ") + std::to_string(static_cast<int64_t>(value));
        }
        return out;
    }
    std::string Ids(const std::string& sql) {
        std::unique_ptr<Rowset> rowset;
        if (source_.Execute(sql, &rowset) != kOk)
            return "failed";
        return Ids(*rowset);
    }
    // The same query prepared as written on the other connection.
    std::string RawIds(const std::string& sql) {
        // The result of sqlite3_exec is not checked: a query that fails at once leaves the text
        // empty, which still differs from the "failed" that Ids returns.
        std::string out;
        sqlite3_exec(
            raw_, sql.c_str(),
            [](void* text, int, char** values, char**) {
                auto& s = *static_cast<std::string*>(text);
                s += (s.empty() ? "" : " ") + std::string(values[0] != nullptr ? values[0] : "NULL");
                return 0;
            },
            &out, nullptr);
        return out;
    }
    // Statements prepared on the provider's connection.
    int Statements() {
        int count = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(source_.Handle(), nullptr); s != nullptr;
             s = sqlite3_next_stmt(source_.Handle(), s))
            ++count;
        return count;
    }

    std::string path_;
    sqlite3* raw_ = nullptr;
    DataSource source_;
};

TEST_F(StatementCacheTest, bound_literals_select_the_rows_the_written_ones_do) {
    // The loops build 5 x 4 x 12 = 240 texts. The storage class of the literal matters: n = 5
    // selects row 1 and n = '5' selects row 2, because a column without affinity converts neither
    // side, so binding a number as text would select other rows.
    const char* columns[] = {"t", "r", "i", "n", "id"};
    const char* operators[] = {"=", "<>", "<", ">="};
    const char* literals[] = {"5",     "'5'",  "5.0", "5.5", "'5.0'", "0.1", "'it''s'", "-1", "9223372036854775807",
                              "1e300", "'05'", "6"};
    for (const char* column : columns)
        for (const char* op : operators)
            for (const char* literal : literals) {
                const std::string sql =
                    std::string("select id from a where ") + column + " " + op + " " + literal + " order by id";
                // Twice: prepared, then taken from the cache and bound again.
                EXPECT_EQ(Ids(sql), RawIds(sql)) << sql;
                EXPECT_EQ(Ids(sql), RawIds(sql)) << sql;
            }
}

TEST_F(StatementCacheTest, texts_differing_in_a_compared_literal_share_one_bounded_set_of_statements) {
    // Counted first and used as a base, so statements the provider may already hold do not disturb
    // the checks.
    const int before = Statements();
    for (int key = 1; key <= 6; ++key)
        EXPECT_EQ(Ids("select id from a where id = '" + std::to_string(key) + "'"), std::to_string(key));
    // Six texts that differ only in the key compared with id add a single statement.
    EXPECT_EQ(Statements(), before + 1);
    // Here the varying number is not compared with a column, and the texts do not share a
    // statement. Three times the capacity is run, and the count must still stop at the capacity.
    for (int k = 0; k < 3 * static_cast<int>(StatementCache::kDefaultCapacity); ++k)
        EXPECT_EQ(Ids("select id from a where id = 1 and " + std::to_string(k) + " >= 0"), "1");
    EXPECT_EQ(Statements(), before + static_cast<int>(StatementCache::kDefaultCapacity));
}

TEST_F(StatementCacheTest, a_statement_lent_to_an_open_rowset_is_not_lent_again) {
    std::unique_ptr<Rowset> first, second;
    // Both texts differ only in the literal, so they would share a statement if the first were not
    // still in use.
    ASSERT_EQ(source_.Execute("select id from a where id > 1 order by id", &first), kOk);
    ASSERT_EQ(source_.Execute("select id from a where id > 3 order by id", &second), kOk);
    EXPECT_EQ(Ids(*first, 1), "2");
    EXPECT_EQ(Ids(*second, 1), "4");
    // Reading goes on after the second rowset has moved. Had both used one statement, its
    // rebinding to 3 would have lost rows 3 and 4 here.
    EXPECT_EQ(Ids(*first), "3 4 5 6");
    EXPECT_EQ(Ids(*second), "5 6");
    const int open = Statements();
    second.reset(); // the fresh one is dropped
    EXPECT_EQ(Statements(), open - 1);
    // This statement goes back to the cache, and the next query takes it with 4 bound, so the
    // count stays the same.
    first.reset();
    EXPECT_EQ(Ids("select id from a where id > 4 order by id"), "5 6");
    EXPECT_EQ(Statements(), open - 1);
}

TEST_F(StatementCacheTest, a_closed_rowset_leaves_no_lock_and_no_binding) {
    {
        std::unique_ptr<Rowset> rowset;
        ASSERT_EQ(source_.Execute("select id from a where id >= 2", &rowset), kOk);
        // Ids 2 to 6 qualify and one is read, so the rowset closes with its statement only partly
        // stepped.
        EXPECT_EQ(Ids(*rowset, 1), "2");
    }
    // Another process writes while the job is open: no read transaction is left behind.
    sqlite3_busy_timeout(raw_, 0);
    // With a busy timeout of 0, a lock still held by the provider would fail this insert at once
    // instead of delaying it.
    EXPECT_EQ(sqlite3_exec(raw_, "INSERT INTO a(id) VALUES(7)", nullptr, nullptr, nullptr), SQLITE_OK);
    for (sqlite3_stmt* s = sqlite3_next_stmt(source_.Handle(), nullptr); s != nullptr;
         s = sqlite3_next_stmt(source_.Handle(), s)) {
        EXPECT_FALSE(sqlite3_stmt_busy(s));
        char* expanded = sqlite3_expanded_sql(s);
        // SQLite expands a parameter without a value as NULL, so NULL in place of the 2 shows that
        // the binding was cleared.
        EXPECT_STREQ(expanded, "select id from a where id >= NULL");
        sqlite3_free(expanded);
    }
}

TEST_F(StatementCacheTest, a_schema_change_prepares_the_kept_statement_again) {
    std::unique_ptr<Rowset> rowset;
    ASSERT_EQ(source_.Execute("select * from a where id = 1", &rowset), kOk);
    EXPECT_EQ(rowset->GetColumnInfo().size(), 5u);
    // Closed before the other connection alters the table, since an open read could lock it out.
    rowset.reset();
    ASSERT_EQ(sqlite3_exec(raw_, "ALTER TABLE a ADD COLUMN z", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(source_.Execute("select * from a where id = 2", &rowset), kOk);
    // The text has the same shape as the first query, but the five columns have become six, so a
    // column list remembered from the first run would be stale.
    EXPECT_EQ(rowset->GetColumnInfo().size(), 6u);
    EXPECT_EQ(Ids(*rowset), "2");
    rowset.reset();
    // The same columns under other declared types are described again.
    ASSERT_EQ(source_.Execute("select id, t from a where id = 1", &rowset), kOk);
    EXPECT_EQ(rowset->GetColumnInfo()[1].type, kTypeWStr);
    rowset.reset();
    // The query still has two columns named id and t, so neither their number nor their names
    // reveal the change. Only the declared type differs, TEXT before and float now.
    ASSERT_EQ(sqlite3_exec(
                  raw_, "DROP TABLE a; CREATE TABLE a(id INTEGER PRIMARY KEY, t float); INSERT INTO a VALUES(2, 1.5)",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(source_.Execute("select id, t from a where id = 2", &rowset), kOk);
    EXPECT_EQ(rowset->GetColumnInfo()[1].type, kTypeR8);
    rowset.reset();
    ASSERT_EQ(source_.Execute("DROP TABLE a", nullptr), kOk);
    // The shape matches a statement run earlier, yet the table is gone, so having kept that
    // statement must not let the query succeed.
    EXPECT_EQ(source_.Execute("select * from a where id = 3", &rowset), kFail);
    std::string error;
    EXPECT_TRUE(TakeErrorInfo(error));
    EXPECT_NE(error.find("no such table: a"), std::string::npos) << error;
}

TEST_F(StatementCacheTest, a_rowset_outliving_its_data_source_still_reads_and_closes) {
    std::unique_ptr<Rowset> rowset;
    ASSERT_EQ(source_.Execute("select id from a where id < 4 order by id", &rowset), kOk);
    EXPECT_EQ(Ids(*rowset, 1), "1");
    // The rowset is still open with rows 2 and 3 unread. It has to keep the connection usable
    // until it is closed itself.
    source_.Uninitialize();
    EXPECT_EQ(Ids(*rowset), "2 3");
    rowset.reset(); // the connection closes here (the leak checker sees it otherwise)
    std::unique_ptr<Rowset> none;
    EXPECT_EQ(source_.Execute("select id from a", &none), kFail);
}

} // namespace
