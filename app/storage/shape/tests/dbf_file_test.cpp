/*
 * Exercises the dBASE table class against the bytes it leaves on disk as well as against its own
 * getters. Most tests build a small table with Make, close it, and then inspect the file or patch
 * single bytes to imitate tables from other programs. The offsets follow from the format: a
 * 32-byte header, 32 bytes a field, one terminator, then the rows, so a table with one field has
 * its first row at byte 65. A row starts with a one-byte deletion mark, which puts its first value
 * at byte 66.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/tests/shape_test_files.h"
#include "platform/text/code_page.h"

namespace {

class DbfFileTest : public ShapeFilesTest {
protected:
    const std::wstring path_ = L"\\My Documents\\t.dbf";

    void SetUp() override {
        ShapeFilesTest::SetUp();
        // The header stores the date of the last change, so the clock is fixed to make those bytes
        // predictable.
        SetDeviceDate(2016, 3, 9);
    }
    // A table with the given fields and `records` blank records, open for writing.
    void Make(CDbfFile& table, const std::vector<std::tuple<std::wstring, char, int, int>>& fields, int records) {
        // Fields are added before any record, because a table that has records refuses new ones.
        // The table is left open for writing, so a test that reads or patches the file closes it
        // first.
        ASSERT_EQ(table.Create(0), 1);
        for (const auto& [name, type, width, decimals] : fields)
            ASSERT_EQ(table.AddField(name, type, width, decimals), 1);
        ASSERT_EQ(table.Open(false, false, 0), 1);
        for (int i = 0; i < records; ++i)
            ASSERT_EQ(table.AppendRecord(), 1);
        ASSERT_EQ(table.Commit(), 1);
    }
};

TEST_F(DbfFileTest, new_table_and_added_fields_have_the_format_layout) {
    CDbfFile table(path_);
    ASSERT_EQ(table.Create(0), 1);
    std::string b = Bytes(path_);
    // 32 header bytes, the 0x0D terminator and the 0x1A end mark make 34. The header length at
    // offset 8 counts the first 33 of them.
    ASSERT_EQ(b.size(), 34u);
    EXPECT_EQ(b[0], 3);
    // The year is stored as an offset from 1900: 0x74 is 116, which gives 2016.
    EXPECT_EQ(std::string(b.data() + 1, 3), std::string("\x74\x03\x09", 3)); // 2016-03-09 from the device clock
    EXPECT_EQ(LE(b, 8) & 0xFFFF, 33u);
    // Without fields a record is just its deletion mark, hence a length of 1.
    EXPECT_EQ(LE(b, 10) & 0xFFFF, 1u);
    EXPECT_EQ(b[32], '\x0D');
    EXPECT_EQ(b[33], '\x1A');

    ASSERT_EQ(table.AddField(L"NAME", 'C', 10, 0), 1);
    ASSERT_EQ(table.AddField(L"HEIGHT", 'N', 10, 3), 1);
    b = Bytes(path_);
    // Two descriptors add 64 bytes to the 34. The record length becomes 1 + 10 + 10 = 21.
    ASSERT_EQ(b.size(), 98u);
    EXPECT_EQ(LE(b, 8) & 0xFFFF, 97u);
    EXPECT_EQ(LE(b, 10) & 0xFFFF, 21u);
    EXPECT_EQ(b.substr(32, 4), "NAME");
    // Within a 32-byte descriptor the type is at offset 11, the width at 16 and the decimals at
    // 17.
    EXPECT_EQ(b[32 + 11], 'C');
    EXPECT_EQ(b.substr(64, 6), "HEIGHT");
    EXPECT_EQ(b[64 + 16], 10);
    EXPECT_EQ(b[64 + 17], 3);
    EXPECT_EQ(b[96], '\x0D');
    EXPECT_EQ(b[97], '\x1A');

    // A date is stored as eight digits, so the requested width of 10 becomes 8 and the record
    // grows from 21 to 29.
    ASSERT_EQ(table.AddField(L"WHEN", 'D', 10, 0), 1);
    b = Bytes(path_);
    EXPECT_EQ(b[96 + 16], 8);
    EXPECT_EQ(LE(b, 10) & 0xFFFF, 29u);
}

TEST_F(DbfFileTest, fields_are_refused_when_the_table_has_records_or_break_the_rules) {
    CDbfFile table(path_);
    Make(table, {{L"A", 'C', 5, 0}}, 1);
    table.Close();
    const std::string before = Bytes(path_);
    EXPECT_EQ(table.AddField(L"B", 'C', 5, 0), 0);
    EXPECT_EQ(table.GetLastError(), CDbfFile::kBadDescriptor);
    // The refusal must leave the file byte for byte as it was, not only return 0.
    EXPECT_EQ(Bytes(path_), before);

    CDbfFile empty(L"\\My Documents\\e.dbf");
    ASSERT_EQ(empty.Create(0), 1);
    // Each entry breaks a rule of its type or width. N5D4, for instance, leaves one character
    // beside its four decimals, and the decimal point takes it.
    const struct {
        const wchar_t* name;
        char type;
        int width;
        int decimals;
    } refused[] = {
        {L"N20", 'N', 20, 0}, {L"N5D4", 'N', 5, 4}, {L"C0", 'C', 0, 0}, {L"M", 'M', 10, 0}, {L"N1D1", 'N', 1, 1}};
    for (const auto& r : refused) {
        EXPECT_EQ(empty.AddField(r.name, r.type, r.width, r.decimals), 0) << r.name;
        EXPECT_EQ(empty.GetLastError(), CDbfFile::kBadDescriptor);
    }
    // The name has eleven letters, while a descriptor has room for ten and a closing zero.
    EXPECT_EQ(empty.AddFields({L"ELEVENCHARS"}, {'C'}, {5}, {0}), 0);
    // Still the size of a table without fields, so none of the refused calls left a descriptor
    // behind.
    EXPECT_EQ(Bytes(L"\\My Documents\\e.dbf").size(), 34u);
}

TEST_F(DbfFileTest, values_are_written_by_the_field_rules) {
    CDbfFile table(path_);
    Make(table,
         {{L"N103", 'N', 10, 3},
          {L"N138", 'N', 13, 8},
          {L"N2", 'N', 2, 0},
          {L"N61", 'N', 6, 1},
          {L"D", 'D', 8, 0},
          {L"L", 'L', 1, 0},
          {L"C10", 'C', 10, 0}},
         1);
    ASSERT_EQ(table.SelectRecord(0), 1);
    // The cases run in order on one record, so after a refusal the expected text is what the last
    // accepted call on that field left. Inserting or moving a case changes what the later ones
    // must expect. SetDouble rounds to the decimals of the field, 48.123456789 becoming
    // 48.12345679, unlike SetText, which cuts. The value -1234.5 needs seven characters and is
    // refused by a field of six.
    const struct {
        int field;
        std::function<int(CDbfFile&)> set;
        int result;
        int error;
        const char* stored; // null: unchanged from the previous row
    } cases[] = {
        {0, [](CDbfFile& t) { return t.SetDouble(0, 12.5); }, 1, 0, "    12.500"},
        {0, [](CDbfFile& t) { return t.SetText(0, L"3.14159"); }, 1, 0, "     3.141"}, // places cut, not rounded
        {0, [](CDbfFile& t) { return t.SetText(0, L"-7."); }, 1, 0, "    -7.000"},
        {0, [](CDbfFile& t) { return t.SetText(0, L"1.2.3"); }, 0, CDbfFile::kBadValue, "    -7.000"},
        {2, [](CDbfFile& t) { return t.SetText(2, L"42.9"); }, 1, 0, "42"},
        {0, [](CDbfFile& t) { return t.SetDouble(0, -12.5); }, 1, 0, "   -12.500"},
        {1, [](CDbfFile& t) { return t.SetDouble(1, 48.123456789); }, 1, 0, "  48.12345679"},
        {2, [](CDbfFile& t) { return t.SetInt(2, 7); }, 1, 0, " 7"},
        {3, [](CDbfFile& t) { return t.SetDouble(3, 12.5); }, 1, 0, "  12.5"},
        // Too wide for the field: refused, the field keeps its value.
        {3, [](CDbfFile& t) { return t.SetDouble(3, -1234.5); }, 0, CDbfFile::kBadValue, "  12.5"},
        {2, [](CDbfFile& t) { return t.SetInt(2, 123); }, 0, CDbfFile::kBadValue, " 7"},
        {0, [](CDbfFile& t) { return t.SetText(0, L"1e5"); }, 0, CDbfFile::kBadValue, "   -12.500"},
        {4, [](CDbfFile& t) { return t.SetText(4, L"2016-03-09"); }, 1, 0, "20160309"},
        {4, [](CDbfFile& t) { return t.SetText(4, L"2016-23-09"); }, 0, CDbfFile::kBadValue, "20160309"},
        {4, [](CDbfFile& t) { return t.SetText(4, L"2016-03-32"); }, 0, CDbfFile::kBadValue, "20160309"},
        {4, [](CDbfFile& t) { return t.SetText(4, L"2016/03/31"); }, 1, 0, "20160331"},
        {4, [](CDbfFile& t) { return t.SetText(4, L"2016\\03\\30"); }, 1, 0, "20160330"},
        {4, [](CDbfFile& t) { return t.SetText(4, L"2016-19-09"); }, 1, 0, "20161909"},
        {4, [](CDbfFile& t) { return t.SetDate(4, L"20170102"); }, 1, 0, "20170102"},
        {5, [](CDbfFile& t) { return t.SetText(5, L"t"); }, 1, 0, "Y"},
        {5, [](CDbfFile& t) { return t.SetText(5, L"?"); }, 1, 0, "?"},
        {5, [](CDbfFile& t) { return t.SetText(5, L"x"); }, 0, CDbfFile::kBadValue, "?"},
        {5, [](CDbfFile& t) { return t.SetLogical(5, 0); }, 1, 0, "N"},
        {6, [](CDbfFile& t) { return t.SetText(6, L"abc"); }, 1, 0, "abc       "},
        {6, [](CDbfFile& t) { return t.SetText(6, L"abcdefghijkl"); }, 1, CDbfFile::kTextCut, "abcdefghij"},
        {9, [](CDbfFile& t) { return t.SetText(9, L"x"); }, 0, CDbfFile::kBadField, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set(table), c.result) << c.field << " " << (c.stored ? c.stored : "");
        // An accepted call must report 0 even right after a refused one, so each setter has to
        // clear the earlier error.
        EXPECT_EQ(table.GetLastError(), c.error) << c.field;
        // Field 9 does not exist, so there is nothing to read back for it.
        if (c.stored != nullptr) {
            EXPECT_EQ(table.GetText(c.field), text::AnsiToWide(c.stored)) << c.field;
        }
    }
    ASSERT_EQ(table.SetText(6, L"          "), 1);
    // A field holding only blanks trims to a single blank, not to an empty text.
    EXPECT_EQ(table.GetTrimmedText(6), L" ");
    // The numeric getters see the last accepted values, untouched by the refused ones after them.
    EXPECT_EQ(table.GetDouble(0), -12.5);
    EXPECT_EQ(table.GetInt(2), 7);
}

TEST_F(DbfFileTest, appends_deletions_and_empty_tables) {
    CDbfFile table(path_);
    Make(table, {{L"ID", 'N', 4, 0}}, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(table.AppendRecord(), 1);
        ASSERT_EQ(table.SetInt(0, 10 + i), 1);
    }
    ASSERT_EQ(table.Close(), 1);
    std::string b = Bytes(path_);
    // Header and terminator take 33 bytes, the one descriptor 32, three rows of five bytes 15 and
    // the end mark 1, together 81.
    ASSERT_EQ(b.size(), 33u + 32 + 3 * 5 + 1);
    EXPECT_EQ(LE(b, 4), 3u);
    EXPECT_EQ(b.back(), '\x1A');
    // The first blank is the deletion mark, and the other four characters are the right-aligned
    // number.
    EXPECT_EQ(b.substr(65, 5), "   10");

    ASSERT_EQ(table.Open(false, false, 0), 1);
    ASSERT_EQ(table.DeleteRecord(0), 1);
    // The deleted row still counts until Close packs the file, so row numbers do not shift in
    // between.
    EXPECT_EQ(table.GetRecordCount(), 3);
    ASSERT_EQ(table.Close(), 1);
    EXPECT_EQ(Temporaries(), 0);
    b = Bytes(path_);
    EXPECT_EQ(LE(b, 4), 2u);
    EXPECT_EQ(b.size(), 33u + 32 + 2 * 5 + 1);
    // The rows behind the deleted one have moved up, and 11 is now the first.
    EXPECT_EQ(b.substr(65, 10), "   11   12");

    CDbfFile empty(L"\\My Documents\\e.dbf");
    ASSERT_EQ(empty.Create(0), 1);
    ASSERT_EQ(empty.Open(true, false, 0), 1);
    // An empty table opens successfully, yet has no row to stand on: the last error says so and
    // the current record is -1.
    EXPECT_EQ(empty.GetLastError(), CDbfFile::kPastEnd);
    EXPECT_EQ(empty.GetCurrentRecord(), -1);
}

TEST_F(DbfFileTest, a_changed_record_is_written_before_another_is_selected_or_deleted) {
    CDbfFile table(path_);
    Make(table, {{L"ID", 'N', 4, 0}}, 3);
    ASSERT_EQ(table.SelectRecord(0), 1);
    ASSERT_EQ(table.SetInt(0, 5), 1);
    // Selecting row 1 must first store the 5 set in row 0; the deletion of row 2 below must do the
    // same for the 6 in row 1.
    ASSERT_EQ(table.SelectRecord(1), 1);
    ASSERT_EQ(table.SetInt(0, 6), 1);
    ASSERT_EQ(table.DeleteRecord(2), 1);
    ASSERT_EQ(table.Close(), 1);
    ASSERT_EQ(table.Open(true, false, 0), 1);
    ASSERT_EQ(table.GetRecordCount(), 2);
    // No row is selected after Open, so this also relies on opening at row 0.
    EXPECT_EQ(table.GetInt(0), 5);
    ASSERT_EQ(table.SelectRecord(1), 1);
    EXPECT_EQ(table.GetInt(0), 6);
}

TEST_F(DbfFileTest, descriptors_that_break_the_rules_do_not_open) {
    CDbfFile table(path_);
    Make(table, {{L"A", 'C', 5, 0}}, 1);
    table.Close();
    std::string b = Bytes(path_);
    // Offset 11 of the first descriptor is its type; 'M' is not a type this class accepts.
    b[32 + 11] = 'M';
    Put(path_, b);
    EXPECT_EQ(table.Open(true, false, 0), 0);
    // The type is restored so that the second refusal can come only from the record length. One
    // mark and five characters need 6, and the header now claims 3.
    b[32 + 11] = 'C';
    b[10] = 3; // record length shorter than the fields
    Put(path_, b);
    EXPECT_EQ(table.Open(true, false, 0), 0);
}

TEST_F(DbfFileTest, rows_marked_by_other_programs_read_as_deleted) {
    CDbfFile table(path_);
    Make(table, {{L"A", 'C', 5, 0}}, 2);
    table.Close();
    std::string b = Bytes(path_);
    // Byte 65 is the mark of the first row, and an asterisk there means deleted in dBASE files.
    b[65] = '*';
    Put(path_, b);
    ASSERT_EQ(table.Open(true, false, 0), 1);
    EXPECT_EQ(table.IsRecordDeleted(0), 1);
    EXPECT_EQ(table.IsRecordDeleted(1), 0);
    // A row selected after another was read answers with its own mark, not the loaded row's.
    for (const auto& [loaded, selected] : {std::pair{0, 1}, std::pair{1, 0}}) {
        ASSERT_EQ(table.SelectRecord(loaded), 1);
        // Reading a value loads the row, so the next selection happens with a different row in
        // memory.
        table.GetText(0);
        ASSERT_EQ(table.SelectRecord(selected), 1);
        EXPECT_EQ(table.IsRecordDeleted(selected), selected == 0 ? 1 : 0) << loaded;
        EXPECT_EQ(table.IsRecordDeleted(loaded), loaded == 0 ? 1 : 0) << loaded;
    }
}

// A new table names its code page in a ".cpg", as a number other programs read.
TEST_F(DbfFileTest, a_new_table_names_its_code_page_beside_it) {
    for (const auto& [mode, cpg] : {std::pair{0, "437"}, std::pair{1, "437"}, std::pair{2, "1252"}}) {
        // An old ".cpg" is left in place to show that Create replaces it. Without that, the new
        // table would be read in a code page it was not written in.
        Put(L"\\My Documents\\t.cpg", "UTF-8");
        CDbfFile table(path_);
        ASSERT_EQ(table.Create(mode), 1);
        EXPECT_EQ(Bytes(L"\\My Documents\\t.cpg"), cpg) << mode;
        ASSERT_EQ(table.Open(true, false, mode), 1);
        EXPECT_EQ(std::to_string(table.GetCodePage()), cpg) << mode;
    }
}

// The code page of a table: a ".cpg" beside it decides, else the language byte.
TEST_F(DbfFileTest, text_is_read_and_written_in_the_code_page_of_the_table) {
    // The pairs show which source wins: "437" beats the language byte 0x57, which alone gives
    // 1252. Windows numbers the ISO 8859 pages from 28590, so part 1 is 28591 and part 15 is
    // 28605. "ISO-8859-11" must not be taken for part 1; it falls back to the language byte, here
    // 0, and so to 437.
    const struct {
        const char* cpg; // null: no ".cpg"
        uint8_t language;
        std::string bytes; // "é" as the table holds it
        unsigned page;
    } cases[] = {
        {nullptr, 0, "\x82", 437},          {nullptr, 0x57, "\xE9", 1252},      {"UTF-8", 0, "\xC3\xA9", 65001},
        {"1252", 0, "\xE9", 1252},          {"ANSI 1252\r\n", 0, "\xE9", 1252}, {"437", 0x57, "\x82", 437},
        {"CP850", 0, "\x82", 850},          {"ISO-8859-1", 0, "\xE9", 28591},   {"88591", 0, "\xE9", 28591},
        {"ISO8859-15\n", 0, "\xE9", 28605}, {"8859 2", 0, "\xE9", 28592},       {"ISO-8859-11", 0, "\x82", 437},
    };
    for (const auto& c : cases) {
        CDbfFile table(path_);
        Make(table, {{L"NAME", 'C', 6, 0}}, 1);
        table.Close();
        std::string b = Bytes(path_);
        // Byte 29 of the header is the language byte.
        b[29] = char(c.language);
        // The letter goes in at byte 66, behind the mark of the first row, and the blanks after it
        // stay. The field is six bytes wide, so even two letters of two UTF-8 bytes each fit.
        b.replace(66, c.bytes.size(), c.bytes);
        Put(path_, b);
        // Make has left a ".cpg" of its own, which would otherwise decide the cases meant to have
        // none.
        files::DeleteFile(L"\\My Documents\\t.cpg");
        if (c.cpg != nullptr)
            Put(L"\\My Documents\\t.cpg", c.cpg);
        ASSERT_EQ(table.Open(false, false, 0), 1);
        EXPECT_EQ(table.GetCodePage(), c.page) << c.page;
        EXPECT_EQ(table.GetTrimmedText(0), L"\u00e9") << c.page;
        ASSERT_EQ(table.SetText(0, L"\u00e9\u00e9"), 1);
        ASSERT_EQ(table.Close(), 1);
        // The bytes are compared on disk, because reading back through the same table would hide
        // an error made equally in both directions.
        EXPECT_EQ(Bytes(path_).substr(66, 2 * c.bytes.size()), c.bytes + c.bytes) << c.page;
        if (c.cpg != nullptr) {
            // Writing records must leave the ".cpg" of another program as it was, down to its
            // spelling.
            EXPECT_EQ(Bytes(L"\\My Documents\\t.cpg"), c.cpg);
        }
    }
}

} // namespace
