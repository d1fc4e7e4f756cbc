/*
 * Checks the access layer from the bottom up: statement texts without a database, the blob stream
 * on its own, then queries, typed values, inserts and blobs on the standard job, and last the
 * opening of files that are no database. The fixture makes and opens the job anew for each of its
 * tests. What the layer read or wrote is compared with Query, which reads the same file by another
 * way than the layer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/storage/axf/blob_stream.h"
#include "app/storage/axf/connection.h"
#include "app/storage/axf/sql_compact_error.h"
#include "app/storage/axf/statement.h"
#include "app/storage/axf/tests/axf_test_support.h"

namespace {

using SqlCompact::Statement;

// One row of the table below. The maker is a plain function pointer, so the lambdas put there must
// capture nothing.
struct LiteralCase {
    const char* name;
    Statement (*make)();
    const wchar_t* expected;
};

// Fills the single placeholder, so an expected text is "x=" followed by exactly what one Bind call
// writes.
Statement One(void (*bind)(Statement&)) {
    Statement s(L"x=?");
    bind(s);
    return s;
}

TEST(AxfStatement, literals_are_quoted_and_zero_padded) {
    // The NUL case states its length of 5 because a string built from the pointer alone would end
    // at the NUL. 0.004 has the logarithm -2.4, rounded up to -2, hence 13 digits; 1e-20 would get
    // -5 and so falls back to 6.
    const LiteralCase cases[] = {
        {"text with quote", [] { return One([](Statement& s) { s.BindText(L"O'Neil"); }); }, L"x='O''Neil'"},
        {"line feed and NUL", [] { return One([](Statement& s) { s.BindText(std::wstring(L"a\nb\0c", 5)); }); },
         L"x='a\\nb\\0c'"},
        {"double quote kept in a literal", [] { return One([](Statement& s) { s.BindText(L"say \"hi\""); }); },
         L"x='say \"hi\"'"},
        {"identifier quoted", [] { return One([](Statement& s) { s.BindIdentifier(L"a \"b\"; --"); }); },
         L"x=\"a \"\"b\"\"; --\""},
        {"int", [] { return One([](Statement& s) { s.BindInt(-42); }); }, L"x='-42'"},
        {"bool", [] { return One([](Statement& s) { s.BindBool(7); }); }, L"x='1'"},
        {"zero", [] { return One([](Statement& s) { s.BindDouble(0); }); }, L"x='0'"},
        {"123.45 with 18 digits", [] { return One([](Statement& s) { s.BindDouble(123.45); }); },
         L"x='123.450000000000003'"},
        {"0.004 with 13 digits", [] { return One([](Statement& s) { s.BindDouble(0.004); }); }, L"x='0.004'"},
        {"1e-20 with the default 6", [] { return One([](Statement& s) { s.BindDouble(1e-20); }); }, L"x='1e-20'"},
        {"date", [] { return One([](Statement& s) { s.BindDate(2016, 3, 9); }); }, L"x='2016-03-09'"},
        {"time", [] { return One([](Statement& s) { s.BindTime(9, 5, 0); }); }, L"x='09:05:00'"},
        {"timestamp", [] { return One([](Statement& s) { s.BindTimestamp(2016, 3, 9, 9, 5, 0); }); },
         L"x='2016-03-09 09:05:00'"},
    };
    for (const LiteralCase& c : cases)
        EXPECT_EQ(c.make().GetSql(), c.expected) << c.name;
}

TEST(AxfStatement, placeholders_fill_in_order_and_never_inside_what_was_put_in) {
    Statement s(L"select ? from ? where ?=?");
    // The quoted name takes 7 characters from position 7, so the next search starts at 14, behind
    // the "?" it contains.
    s.BindIdentifier(L"what?");
    s.BindIdentifier(L"t");
    Statement copy = s; // a composed statement keeps its place
    copy.BindIdentifier(L"k");
    copy.BindText(L"?");
    EXPECT_EQ(copy.GetSql(), L"select \"what?\" from \"t\" where \"k\"='?'");
    copy.BindInt(1); // every placeholder used: nothing changes
    EXPECT_EQ(copy.GetSql(), L"select \"what?\" from \"t\" where \"k\"='?'");

    Statement head(L"update ? set a=?");
    head.BindIdentifier(L"t?");
    head.BindText(L"x");
    Statement tail(L" where ?=?");
    // The head is 21 characters long by now and the tail's cursor is 0, so the search goes on at
    // 21, past the "?" in the table name.
    head.Append(tail);
    head.BindIdentifier(L"k");
    head.BindInt(3);
    EXPECT_EQ(head.GetSql(), L"update \"t?\" set a='x' where \"k\"='3'");
}

TEST(AxfStatement, huge_doubles_are_written_whole) {
    // The precision outgrows the exponent, so %g writes no exponent: 1e80 gets 95 digits of
    // precision and the largest double 324. Its text is 309 digits and a sign, too long for a
    // small fixed buffer. All three must read back as the same double.
    for (const double value : {1e80, -1.7976931348623157e308, 123456789.125}) {
        Statement s(L"?");
        s.BindDouble(value);
        const std::wstring sql = s.GetSql();
        // Two quotes and at least one digit; a shorter text would make the length size() - 2 below
        // meaningless.
        ASSERT_GE(sql.size(), 3u);
        EXPECT_EQ(std::wcstod(sql.substr(1, sql.size() - 2).c_str(), nullptr), value);
    }
}

TEST(AxfBlobStream, reads_and_writes_as_a_sequential_stream) {
    // Made with new because the stream deletes itself at its last Release; a stream on the stack
    // would not survive that.
    auto* stream = new SqlCompact::BlobStream();
    uint32_t written = 0;
    EXPECT_EQ(stream->Write("abcde", 5, &written), sqlce::kOk);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(stream->Write(nullptr, 1, &written), sqlce::kInvalidPointer);
    char buffer[8] = {};
    // Starts at 99, so a Read that left the count unset would show.
    uint32_t read = 99;
    EXPECT_EQ(stream->Read(buffer, 3, &read), sqlce::kOk);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(stream->Read(buffer, 8, &read), sqlce::kFalse); // short read
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::string(buffer, 2), "de");
    // Only a partly filled read answers kFalse. One that finds nothing left answers kOk, so a
    // reader has to look at the count to see the end.
    EXPECT_EQ(stream->Read(buffer, 8, &read), sqlce::kOk); // past the end
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream->Read(nullptr, 8, &read), sqlce::kInvalidPointer);
    // The creator holds the first reference, so AddRef gives 2 and two Releases are due. The
    // pointer is dead after the second.
    EXPECT_EQ(stream->AddRef(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u); // deleted (the leak checker sees it)
}

class AxfAccessTest : public axftest::JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        connection_ = std::make_unique<SqlCompact::Connection>(MakeStandardJob());
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may use
        // connection_ without checking it.
        ASSERT_EQ(connection_->Open(), 1);
    }
    std::unique_ptr<SqlCompact::Connection> connection_;
};

TEST_F(AxfAccessTest, queries_step_rows_and_fail_quietly) {
    auto missing = connection_->CreateQuery(L"select * from NoSuchTable");
    // A statement that cannot be prepared still gives a query object. Its failure shows as a null
    // row binder and a Next of 0, so a caller must ask Next before using the binder.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetRowBinder(), nullptr);
    EXPECT_EQ(missing->Next(), 0);

    // A quoted name that is no column fails rather than reading as its own text.
    EXPECT_EQ(connection_->CreateQuery(L"select \"nosuch\" from Trees")->Next(), 0);
    // One statement per command.
    EXPECT_EQ(connection_->Execute(L"delete from Odd; drop table Trees"), 0);
    // The row is still there: the text was refused as a whole, and the delete before the semicolon
    // did not run either.
    EXPECT_EQ(Query("select count(*) from Odd"), "1\n");

    auto query = connection_->CreateQuery(L"select objectid, Height, Species from Trees order by axf_objectid");
    int rows = 0;
    while (query->Next() == 1)
        ++rows;
    EXPECT_EQ(rows, 4);
    // Asked twice, because stepping a finished SQLite statement again can start it over; the query
    // has to stay at its end.
    EXPECT_EQ(query->Next(), 0);
    EXPECT_EQ(query->Next(), 0);
}

TEST_F(AxfAccessTest, queries_kept_with_their_compared_literals_bound_read_what_sqlite3_reads) {
    // Every column quoted into one text, so the tool and the layer render rows alike.
    const std::string trees = "select quote(axf_objectid) || '|' || quote(objectid) || '|' || quote(shape_x) || '|' || "
                              "quote(Species) || '|' || quote(Height) || '|' || quote(Planted) from Trees where ";
    // Literals in forms that could compare differently once they are bound: numbers with and
    // without quotes, 13.0 against an integer column, a date column against a plain number. Some
    // end in an order or a limit, which must survive as well.
    const std::string conditions[] = {"axf_objectid='2'",
                                      "axf_objectid='3'",
                                      "axf_objectid=4",
                                      "objectid = 13.0",
                                      "objectid = '12'",
                                      "Height > 12",
                                      "Height >= '12.5'",
                                      "Height < 12.5",
                                      "shape_y <= 48.5",
                                      "shape_y != 48.25",
                                      "Species = 'Oak'",
                                      "Species <> 'Ash' order by 1",
                                      "Planted = '2016-03-09'",
                                      "Planted > 2016",
                                      "Surface = 2",
                                      "Surface = '3'",
                                      "axf_status <> 2 order by 1 desc limit 1"};
    // Each text runs twice, so the second pass can meet a statement kept from the first and must
    // still give the same rows.
    for (const std::string& condition : conditions)
        for (int pass = 0; pass < 2; ++pass) {
            const std::string sql = trees + condition;
            auto query = connection_->CreateQuery(std::wstring(sql.begin(), sql.end()));
            std::string rows;
            std::wstring row;
            // GetText answers false for NULL and would end the loop early. quote() turns a NULL
            // column into the word NULL, so the joined text is never NULL itself.
            while (query->Next() == 1 && query->GetRowBinder()->GetText(0, row))
                rows += std::string(row.begin(), row.end()) + "\n";
            EXPECT_EQ(rows, Query(sql)) << sql;
        }
}

TEST_F(AxfAccessTest, values_by_index_and_name) {
    auto query = connection_->CreateQuery(L"select objectid, Height, Girth, 0 as zero from Trees where objectid=12");
    ASSERT_EQ(query->Next(), 1);
    SqlCompact::RowBinder& row = *query->GetRowBinder();
    EXPECT_EQ(row.GetValue(1), nullptr); // Height is NULL
    EXPECT_EQ(row.GetValue(2), nullptr);
    ASSERT_NE(row.GetValue(3), nullptr); // a 0 is a value
    int32_t zero = -1;
    std::memcpy(&zero, row.GetValue(3), 4);
    EXPECT_EQ(zero, 0);
    ASSERT_NE(row.GetValue(L"OBJECTID"), nullptr); // names compare in lower case
    int32_t objectid = 0;
    EXPECT_TRUE(row.GetInt(L"ObjectId", objectid));
    EXPECT_EQ(objectid, 12);
    EXPECT_EQ(row.GetValue(L"nosuch"), nullptr);
    EXPECT_EQ(row.GetValue(7), nullptr);
    EXPECT_EQ(row.GetType(0), sqlce::kTypeI4);
    // The type belongs to the column, so it is known even though this row's Height is NULL.
    EXPECT_EQ(row.GetType(1), sqlce::kTypeR8);
    // With 4 columns, 9 is out of range both as a 0-based index and as a 1-based ordinal. Unlike
    // GetValue, these lookups pass the error on to the caller.
    EXPECT_THROW(row.FindBinding(9), SqlCompact::Error);
    EXPECT_THROW(row.GetBinding(9), SqlCompact::Error);
}

TEST_F(AxfAccessTest, setters_check_types_and_sizes_and_an_insert_leaves_the_rest_to_defaults) {
    auto table = connection_->OpenTable(L"Trees");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(connection_->OpenTable(L"NoSuchTable"), nullptr);
    SqlCompact::RowBinder& row = *table->GetRowBinder();
    // A text that is too long is cut to the column's size, not refused: the row ends up with the
    // first 38 and the first 10 characters.
    row.SetText(L"AXF_GUID", L"0123456789ABCDEF0123456789ABCDEF0123456789"); // 42 into 38
    row.SetText(L"Species", L"Hornbeam-Carpinus"); // 17 into 10
    row.SetText(L"Girth", L"12");                  // an integer column takes no text
    row.SetBool(L"Notes", 1);                      // nor does a stream column take a yes/no
    row.SetBlob(L"Girth", reinterpret_cast<const uint8_t*>("x"), 1);
    int64_t key = 0;
    // The refused setters raise nothing and leave their columns untouched, so the insert succeeds
    // and Girth and Notes stay NULL.
    ASSERT_EQ(table->Insert(&key), 1);
    // The key handed back is the new row's axf_objectid; the table held four rows.
    EXPECT_EQ(key, 5);
    EXPECT_EQ(Query("select AXF_GUID, Species, Girth is null, Notes is null, axf_status is null from Trees "
                    "where axf_objectid=5"),
              "0123456789ABCDEF0123456789ABCDEF012345|Hornbeam-C|1|1|1\n");

    auto other = connection_->OpenTable(L"Roads");
    other->GetRowBinder()->SetText(L"Name", L"Main");
    other->GetRowBinder()->SetInt(L"objectid", 77);
    ASSERT_EQ(other->Insert(&key), 1);
    // Surface falls to its declared default.
    EXPECT_EQ(Query("select objectid, Name, Surface, shape is null from Roads where axf_objectid=" +
                    std::to_string(key)),
              "77|Main|3|1\n");
}

TEST_F(AxfAccessTest, blobs_read_in_pieces_of_1024_bytes) {
    // Sizes around the piece length: nothing, one byte short of a piece, exactly one, and 5000 as
    // four pieces and 904 bytes.
    for (const uint32_t size : {0u, 1023u, 1024u, 5000u}) {
        std::vector<uint8_t> bytes(size);
        for (uint32_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7);
        auto table = connection_->OpenTable(L"Parcels");
        // For size 0 data() may be null, so SetBlob has to accept a null pointer with a count of
        // 0.
        table->GetRowBinder()->SetBlob(L"geom", bytes.data(), size);
        int64_t key = 0;
        ASSERT_EQ(table->Insert(&key), 1);
        auto query = connection_->CreateQuery(L"select geom from Parcels where axf_objectid=" + std::to_wstring(key));
        ASSERT_EQ(query->Next(), 1);
        std::vector<uint8_t> back;
        // An empty value is still a value: the size 0 reads with 1 and no bytes, where NULL would
        // give 0.
        EXPECT_EQ(query->GetRowBinder()->ReadBlob(0, back), 1) << size;
        EXPECT_EQ(back, bytes) << size;
        EXPECT_EQ(query->GetRowBinder()->ReadBlob(0, back), 0) << "a stream is read once";
    }
    // A stream set and never inserted is released with its binder (the leak checker sees it).
    auto table = connection_->OpenTable(L"Parcels");
    table->GetRowBinder()->SetBlob(L"geom", reinterpret_cast<const uint8_t*>("abc"), 3);
}

TEST(AxfConnection, opens_only_an_existing_database) {
    // Makes the temporary root usable outside a fixture: the empty TestBody lets the class be
    // instantiated, and the using line opens its protected members. Nothing calls SetUp and
    // TearDown here, so the test does it itself.
    class Root : public files::testing::TempRoot {
        void TestBody() override {}
    public:
        using TempRoot::SetUp, TempRoot::TearDown, TempRoot::WriteHost;
    } root;
    root.SetUp();
    SqlCompact::Connection missing(L"\\nothing.axf");
    EXPECT_EQ(missing.Open(), 0);
    EXPECT_EQ(missing.IsOpen(), 0);
    root.WriteHost("text.axf", "this is no database, only some text that is long enough to fill a header......");
    SqlCompact::Connection text(L"\\text.axf");
    EXPECT_EQ(text.Open(), 0);
    EXPECT_EQ(text.Execute(L"create table t(a)"), 0);
    // Even a connection that failed to open gives a query object, so the call chain needs no null
    // check and just finds no row.
    EXPECT_EQ(text.CreateQuery(L"select 1")->Next(), 0);
    root.TearDown();
}

} // namespace
