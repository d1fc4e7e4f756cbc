/*
 * Tests the database provider from its small parsers up to a full round trip through a real file.
 * The first two tests check declared column types and date texts on their own. The fixture then
 * builds a fresh database with plain SQLite for each test and opens it through DataSource, so that
 * catalog, commands, inserts and reads run against a known schema. The last test covers files that
 * must not open.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sqlce/data_source.h"
#include "platform/sqlce/date_text.h"
#include "platform/sqlce/declared_type.h"

namespace {

using namespace sqlce;

// Text sizes count characters, so nvarchar(40) gives 40, while the other types report bytes. Types
// without a usable size, varchar(20) and varbinary(100) among them, report kLongSize and carry the
// long flag. Case and blanks around the name or the size make no difference.
TEST(SqlceDeclaredType, maps_the_schema_types_to_row_buffer_types) {
    const struct {
        const char* declared;
        uint16_t type;
        uint32_t size;
        bool isLong;
        int precision;
    } cases[] = {
        {"int", kTypeI4, 4, false, 10},
        {"INTEGER", kTypeI4, 4, false, 10},
        {"smallint", kTypeI2, 2, false, 5},
        {"tinyint", kTypeUI1, 1, false, 3},
        {"bit", kTypeBool, 2, false, 0},
        {"real", kTypeR4, 4, false, 24},
        {"float", kTypeR8, 8, false, 53},
        {" NVarChar ( 40 ) ", kTypeWStr, 40, false, 0},
        {"nchar(3)", kTypeWStr, 3, false, 0},
        {"nvarchar(max)", kTypeWStr, kLongSize, true, 0},
        {"ntext", kTypeWStr, kLongSize, true, 0},
        {"image", kTypeBytes, kLongSize, true, 0},
        {"varbinary(100)", kTypeBytes, kLongSize, true, 0},
        {"datetime", kTypeDbTimestamp, 16, false, 0},
        {"date", kTypeDbDate, 6, false, 0},
        {"time", kTypeDbTime, 6, false, 0},
        {"bigint", kTypeI4, 4, false, 10},
        {"varchar(20)", kTypeWStr, kLongSize, true, 0},
        {"blob", kTypeBytes, kLongSize, true, 0},
        {"numeric(10,2)", kTypeR8, 8, false, 53},
    };
    for (const auto& c : cases) {
        // A new ColumnInfo per case, so flags or precision from one type cannot show up in the
        // next.
        ColumnInfo column;
        DescribeDeclaredType(c.declared, column);
        EXPECT_EQ(column.type, c.type) << c.declared;
        EXPECT_EQ(column.size, c.size) << c.declared;
        EXPECT_EQ((column.flags & kColumnIsLong) != 0, c.isLong) << c.declared;
        EXPECT_EQ(column.precision, c.precision) << c.declared;
    }
    EXPECT_EQ(ParseDeclaredType("Integer").base, "int");
    // The number does not fit 32 bits; it must come out as -1 and not as a wrapped, plausible
    // size.
    EXPECT_EQ(ParseDeclaredType("nvarchar(99999999999)").size, -1);
}

// The three flags say which parsers accept the text. A bare date passes all three, but a bare time
// passes only as a time, since it has no day to give. Fields need their full two digits, and the
// day must exist: 2016 is a leap year, yet February 30 is refused.
TEST(SqlceDateText, reads_iso_texts_and_nothing_else) {
    const struct {
        const char* text;
        bool date, time, timestamp;
    } cases[] = {
        {"2016-03-09", true, true, true},
        {"2016-03-09 09:05:00", true, true, true},
        {"2016-03-09T09:05:00.250", true, true, true},
        {"09:05:07", false, true, false},
        {"09:05", false, true, false},
        {"2016-02-30", false, false, false},
        {"2016-2-9", false, false, false},
        {"2016-03-09  9: 5: 0", false, false, false},
        {" 9: 5: 0", false, false, false},
        {"24:00:00", false, false, false},
        {"0000-01-01", false, false, false},
        {"2016-03-09 09:05:00 ", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        DbDate date{};
        DbTime time{};
        DbTimestamp timestamp{};
        EXPECT_EQ(ParseDate(c.text, date), c.date) << c.text;
        EXPECT_EQ(ParseTime(c.text, time), c.time) << c.text;
        EXPECT_EQ(ParseTimestamp(c.text, timestamp), c.timestamp) << c.text;
    }
    DbTimestamp t{};
    ASSERT_TRUE(ParseTimestamp("2016-03-09T09:05:07.25", t));
    // The digits are a decimal fraction scaled to billionths: .25 is 250000000, and the formatter
    // writes it back as three digits, .250.
    EXPECT_EQ(t.fraction, 250000000u);
    EXPECT_EQ(FormatTimestamp(t), "2016-03-09 09:05:07.250");
    EXPECT_EQ(FormatDate({2016, 3, 9}), "2016-03-09");
    EXPECT_EQ(FormatTime({9, 5, 0}), "09:05:00");
}

class SqlceSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so the tests of this fixture do not share a
        // database.
        path_ = (std::filesystem::temp_directory_path() /
                 ("sqlce-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                    .string();
        // A file left by an aborted run would make the CREATE TABLE statements fail.
        std::filesystem::remove(path_);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // The schema is made through SQLite itself because Initialize opens only files that exist.
        // The blank in "t x" exercises quoting, and column d refers to the table d, which gives
        // the catalog a foreign key to report.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE d(code int PRIMARY KEY, description nvarchar(20));"
                               "CREATE TABLE \"t x\"(id INTEGER PRIMARY KEY, Name nvarchar(5) NOT NULL DEFAULT 'n',"
                               " v float, d int REFERENCES d(code), s smallint, when_ datetime);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        ASSERT_EQ(source_.Initialize(path_), kOk);
    }
    void TearDown() override {
        // The connection closes before its file is removed. The rowsets are locals of the test
        // bodies and are already gone by now.
        source_.Uninitialize();
        std::filesystem::remove(path_);
    }
    // Reads through the raw handle, bypassing Execute and the row buffers, so that results are
    // checked independently of them. Values are joined with "|" and rows end in a newline. An SQL
    // error is not reported here; it shows as missing rows in the comparison.
    std::string Rows(const std::string& sql) {
        std::string out;
        sqlite3_exec(
            source_.Handle(), sql.c_str(),
            [](void* text, int n, char** values, char**) {
                auto& s = *static_cast<std::string*>(text);
                for (int i = 0; i < n; ++i)
                    s += std::string(values[i] != nullptr ? values[i] : "NULL") + (i + 1 < n ? "|" : "\n");
                // Any other value would make sqlite3_exec stop after this row.
                return 0;
            },
            &out, nullptr);
        return out;
    }
    std::string path_;
    DataSource source_;
};

TEST_F(SqlceSourceTest, the_catalog_snapshot_describes_every_table) {
    // The table was created as "t x" but is asked for as 'T X', so names must compare without
    // regard to case. The primary key id counts as not nullable although its declaration does not
    // say NOT NULL.
    EXPECT_EQ(Rows("select column_name, ordinal_position, data_type, character_maximum_length, numeric_precision, "
                   "is_nullable from information_schema.columns where table_name='T X'"),
              "id|1|int|NULL|10|NO\nName|2|nvarchar|5|NULL|NO\nv|3|float|NULL|53|YES\nd|4|int|NULL|10|YES\n"
              "s|5|smallint|NULL|5|YES\nwhen_|6|datetime|NULL|NULL|YES\n");
    EXPECT_EQ(Rows("select k.constraint_name, r.unique_constraint_table_name from information_schema.key_column_usage k "
                   "join information_schema.referential_constraints r using(constraint_name) "
                   "where k.table_name='t x' and k.column_name='D'"),
              "FK_t x_0|d\n");
}

TEST_F(SqlceSourceTest, statements_run_alone_and_quoted_missing_columns_fail) {
    std::unique_ptr<Rowset> rowset;
    // SQLite can take an unknown name in double quotes for a string literal, which would turn a
    // misspelt column into constant text; here it must be an error.
    EXPECT_EQ(source_.Execute("select \"nosuch\" from d", &rowset), kFail);
    EXPECT_EQ(source_.Execute("select 1; select 2", &rowset), kFail);
    EXPECT_EQ(source_.Execute("insert into d values(1, 'a');  ; ", nullptr), kOk);
    // Domains are foreign keys.
    EXPECT_EQ(source_.Execute("insert into \"t x\"(d) values(7)", nullptr), kFail);
    std::string error;
    EXPECT_TRUE(TakeErrorInfo(error));
    EXPECT_NE(error.find("FOREIGN KEY"), std::string::npos);
    // Taking the error also clears it, so a second call finds nothing.
    EXPECT_FALSE(TakeErrorInfo(error));
}

TEST_F(SqlceSourceTest, rows_are_inserted_from_a_buffer_and_read_back_into_one) {
    std::unique_ptr<Rowset> table;
    ASSERT_EQ(source_.OpenRowset("t x", table), kOk);
    EXPECT_EQ(source_.OpenRowset("none", table), kFail);
    // Opened again so that the rest does not depend on what the failed call left in the pointer.
    ASSERT_EQ(source_.OpenRowset("t x", table), kOk);
    const auto& columns = table->GetColumnInfo();
    ASSERT_EQ(columns.size(), 6u);
    // name (WSTR 5: 12 bytes) at 0, v (R8) at 20, when_ (timestamp) at 36.
    Binding bindings[3];
    // The offsets run value, length, status. For the name, the length is at 0, the status at 4 and
    // the value at 8 to 19: five UTF-16 units and a terminator make 12 bytes. The last value ends
    // at 44 + 16 = 60, inside the 64-byte buffer.
    bindings[0] = {2, 8, 0, 4, 12, kTypeWStr, 0, 0};
    bindings[1] = {3, 28, 20, 24, 8, kTypeR8, 0, 0};
    bindings[2] = {6, 44, 36, 40, 16, kTypeDbTimestamp, 0, 0};
    uint8_t buffer[64] = {};
    int accessor = 0;
    ASSERT_EQ(table->CreateAccessor(bindings, 3, sizeof buffer, accessor), kOk);
    // The value would run from 60 to 68, past the 64 bytes declared, so the accessor is refused.
    Binding outside = {1, 60, 0, 4, 8, kTypeR8, 0, 0};
    int bad = 0;
    EXPECT_EQ(table->CreateAccessor(&outside, 1, sizeof buffer, bad), kInvalidArgument);
    const char16_t name[] = u"Ab";
    // Six bytes copy the terminator too, but the length stored below is 4, since it counts only
    // the text's bytes.
    std::memcpy(buffer + 8, name, 6);
    const uint32_t four = 4, eight = 8, sixteen = 16, ok = kStatusOk, ignore = kStatusIgnore;
    std::memcpy(buffer + 0, &four, 4);
    std::memcpy(buffer + 4, &ok, 4);
    const double v = 2.5;
    std::memcpy(buffer + 28, &v, 8);
    std::memcpy(buffer + 20, &eight, 4);
    std::memcpy(buffer + 24, &ok, 4);
    const DbTimestamp when{2016, 3, 9, 9, 5, 0, 0};
    std::memcpy(buffer + 44, &when, 16);
    std::memcpy(buffer + 36, &sixteen, 4);
    std::memcpy(buffer + 40, &ok, 4);
    int64_t key = 0;
    ASSERT_EQ(table->InsertRow(accessor, buffer), kOk);
    // InsertRow takes the values from the buffer; Update then reports the new row's key. The id is
    // not bound, so SQLite assigns it.
    ASSERT_EQ(table->Update(key), kOk);
    EXPECT_EQ(key, 1);
    // These are the three status offsets. An ignored column is left out of the insert, so Name
    // gets its default 'n' instead of breaking NOT NULL.
    for (const uint32_t at : {4u, 24u, 40u})
        std::memcpy(buffer + at, &ignore, 4);
    ASSERT_EQ(table->InsertRow(accessor, buffer), kOk);
    ASSERT_EQ(table->Update(key), kOk); // nothing set: the defaults
    EXPECT_EQ(key, 2);
    EXPECT_EQ(Rows("select id, Name, v, when_ from \"t x\""), "1|Ab|2.5|2016-03-09 09:05:00\n2|n|NULL|NULL\n");

    std::unique_ptr<Rowset> query;
    ASSERT_EQ(source_.Execute("select Name, v, when_ from \"t x\" order by id", &query), kOk);
    // The same layout as for the insert, but the name has just 6 bytes, exactly enough for "Ab"
    // and its terminator.
    Binding read[3] = {{1, 8, 0, 4, 6, kTypeWStr, 0, 0}, {2, 28, 20, 24, 8, kTypeR8, 0, 0},
                       {3, 44, 36, 40, 16, kTypeDbTimestamp, 0, 0}};
    ASSERT_EQ(query->CreateAccessor(read, 3, sizeof buffer, accessor), kOk);
    int obtained = 0;
    ASSERT_EQ(query->GetNextRows(obtained), kOk);
    ASSERT_EQ(obtained, 1);
    ASSERT_EQ(query->GetData(accessor, buffer), kOk);
    uint32_t length = 0;
    std::memcpy(&length, buffer, 4);
    EXPECT_EQ(length, 4u); // "Ab" in 6 bytes: two units and the terminator
    DbTimestamp back{};
    std::memcpy(&back, buffer + 44, 16);
    EXPECT_EQ(back.minute, 5);
    ASSERT_EQ(query->GetNextRows(obtained), kOk);
    ASSERT_EQ(query->GetData(accessor, buffer), kOk);
    uint32_t status = 0;
    // The second row was inserted without v, so its status at offset 24 must say null.
    std::memcpy(&status, buffer + 24, 4);
    EXPECT_EQ(status, kStatusIsNull);
    ASSERT_EQ(query->GetNextRows(obtained), kOk);
    EXPECT_EQ(obtained, 0);
    // SQLite starts a finished statement over when it is stepped again, so asking once more past
    // the end checks that the first row does not come back.
    ASSERT_EQ(query->GetNextRows(obtained), kOk);
    EXPECT_EQ(obtained, 0);
}

TEST(SqlceSource, opens_only_an_existing_database) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    DataSource source;
    EXPECT_EQ(source.Initialize(folder + "/sqlce-does-not-exist.db"), kFail);
    // SQLite's default open creates a missing file; a mistyped path must not leave an empty
    // database behind.
    EXPECT_FALSE(std::filesystem::exists(folder + "/sqlce-does-not-exist.db"));
    // The process id keeps parallel runs from writing the same file.
    const std::string text = folder + "/sqlce-text-" + std::to_string(::getpid()) + ".db";
    FILE* f = std::fopen(text.c_str(), "wb");
    std::fputs("plain text, no database header here at all, and long enough for the check", f);
    std::fclose(f);
    // Opening alone does not make SQLite read the file, so Initialize has to touch the content to
    // notice that it is no database.
    EXPECT_EQ(source.Initialize(text), kFail);
    EXPECT_FALSE(source.IsInitialized());
    std::filesystem::remove(text);
}

} // namespace
