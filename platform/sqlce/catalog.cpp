#include "platform/sqlce/catalog.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/sqlce/data_source.h"
#include "platform/sqlce/declared_type.h"

namespace sqlce {

namespace {

// The ATTACH comes first because the CREATE statements name its schema. FillTable inserts without
// column lists, so the column order here must match its parameter numbers. NOCASE folds ASCII
// letters only.
const char kSchema[] =
    "ATTACH DATABASE ':memory:' AS information_schema;"
    "CREATE TABLE information_schema.columns(table_name nvarchar(4000) COLLATE NOCASE,"
    " column_name nvarchar(4000) COLLATE NOCASE, ordinal_position int, data_type nvarchar(128) COLLATE NOCASE,"
    " character_maximum_length int, numeric_precision int, is_nullable nvarchar(3) COLLATE NOCASE,"
    " column_default nvarchar(4000) COLLATE NOCASE);"
    "CREATE TABLE information_schema.key_column_usage(constraint_name nvarchar(4000) COLLATE NOCASE,"
    " table_name nvarchar(4000) COLLATE NOCASE, column_name nvarchar(4000) COLLATE NOCASE, ordinal_position int);"
    "CREATE TABLE information_schema.referential_constraints(constraint_name nvarchar(4000) COLLATE NOCASE,"
    " unique_constraint_name nvarchar(4000) COLLATE NOCASE, unique_constraint_table_name nvarchar(4000) COLLATE NOCASE);";

// A prepared statement finalised at scope end.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
    // A failed prepare leaves s_ null, which sqlite3_finalize accepts.
    ~Statement() { sqlite3_finalize(s_); }
    bool ok() const { return ok_; }
    sqlite3_stmt* get() { return s_; }
    // NULL reads as an empty string here; a caller that must tell them apart checks the column
    // type first, as FillTable does for defaults.
    std::string Text(int column) {
        const unsigned char* t = sqlite3_column_text(s_, column);
        return t != nullptr ? reinterpret_cast<const char*>(t) : "";
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as "PK_" + referenced may
    // be passed.
    void BindText(int index, const std::string& text) {
        sqlite3_bind_text(s_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* s_ = nullptr;
    bool ok_ = false;
};

// The message is read while the caller's statements still exist and before any ROLLBACK, either of
// which could replace it on the connection.
bool Fail(sqlite3* db) {
    SetErrorInfo(sqlite3_errmsg(db));
    return false;
}

bool FillTable(sqlite3* db, const std::string& table) {
    Statement columns(db, "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, 'main')");
    Statement insertColumn(db, "INSERT INTO information_schema.columns VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!columns.ok() || !insertColumn.ok())
        return Fail(db);
    columns.BindText(1, table);
    int rc;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const DeclaredType type = ParseDeclaredType(columns.Text(2));
        sqlite3_stmt* s = insertColumn.get();
        // A statement that has been stepped takes new bindings only after a reset. The reset keeps
        // the old values, so each row binds all eight parameters, NULLs included.
        sqlite3_reset(s);
        insertColumn.BindText(1, table);
        insertColumn.BindText(2, columns.Text(1));
        // cid counts from 0, ordinal_position from 1.
        sqlite3_bind_int(s, 3, sqlite3_column_int(columns.get(), 0) + 1);
        insertColumn.BindText(4, type.base);
        // nvarchar(50) lists 50; a missing size (-1), "max" (-2) and other types list NULL.
        const bool text = type.base == "nvarchar" || type.base == "nchar";
        if (text && type.size > 0)
            sqlite3_bind_int64(s, 5, type.size);
        else
            sqlite3_bind_null(s, 5);
        const int precision = NumericPrecision(type.base);
        if (precision > 0)
            sqlite3_bind_int(s, 6, precision);
        else
            sqlite3_bind_null(s, 6);
        // pk is the column's place in the primary key, 0 outside it. Key columns are listed as not
        // nullable even when the declaration has no NOT NULL.
        const bool notNull = sqlite3_column_int(columns.get(), 3) != 0 || sqlite3_column_int(columns.get(), 5) != 0;
        insertColumn.BindText(7, notNull ? "NO" : "YES");
        // NULL means no default was declared. Otherwise the text is the default's SQL expression,
        // so a string default keeps its quotes.
        if (sqlite3_column_type(columns.get(), 4) == SQLITE_NULL)
            sqlite3_bind_null(s, 8);
        else
            insertColumn.BindText(8, columns.Text(4));
        if (sqlite3_step(s) != SQLITE_DONE)
            return Fail(db);
    }
    if (rc != SQLITE_DONE)
        return Fail(db);

    // The order keeps the columns of a composite key together, with seq 0 first.
    Statement keys(db, "SELECT id, seq, \"table\", \"from\" FROM pragma_foreign_key_list(?1, 'main') ORDER BY id, seq");
    Statement insertKey(db, "INSERT INTO information_schema.key_column_usage VALUES(?1, ?2, ?3, ?4)");
    Statement insertReference(db, "INSERT INTO information_schema.referential_constraints VALUES(?1, ?2, ?3)");
    if (!keys.ok() || !insertKey.ok() || !insertReference.ok())
        return Fail(db);
    keys.BindText(1, table);
    while ((rc = sqlite3_step(keys.get())) == SQLITE_ROW) {
        const int id = sqlite3_column_int(keys.get(), 0);
        const int seq = sqlite3_column_int(keys.get(), 1);
        // The name is built from the table and SQLite's key id, whatever the declaration called
        // the constraint: the first id of table Track gives "FK_Track_0".
        const std::string name = "FK_" + table + "_" + std::to_string(id);
        sqlite3_reset(insertKey.get());
        insertKey.BindText(1, name);
        insertKey.BindText(2, table);
        insertKey.BindText(3, keys.Text(3));
        sqlite3_bind_int(insertKey.get(), 4, seq + 1);
        if (sqlite3_step(insertKey.get()) != SQLITE_DONE)
            return Fail(db);
        // A key over two columns gives two key_column_usage rows, positions 1 and 2, but a single
        // reference row, written at its first column.
        if (seq == 0) {
            const std::string referenced = keys.Text(2);
            sqlite3_reset(insertReference.get());
            insertReference.BindText(1, name);
            insertReference.BindText(2, "PK_" + referenced);
            insertReference.BindText(3, referenced);
            if (sqlite3_step(insertReference.get()) != SQLITE_DONE)
                return Fail(db);
        }
    }
    return rc == SQLITE_DONE ? true : Fail(db);
}

} // namespace

// Works once per connection, since a second ATTACH under the same name fails. After a failure the
// attached database may remain; DataSource::Initialize then closes the connection.
bool AttachCatalog(sqlite3* db) {
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail(db);
    // The names are gathered first and the block finalises the query, so no cursor on
    // sqlite_schema is open while FillTable runs.
    std::vector<std::string> tables;
    {
        Statement list(db, "SELECT name FROM main.sqlite_schema WHERE type = 'table' ORDER BY rowid");
        if (!list.ok())
            return Fail(db);
        int rc;
        while ((rc = sqlite3_step(list.get())) == SQLITE_ROW)
            tables.push_back(list.Text(0));
        if (rc != SQLITE_DONE)
            return Fail(db);
    }
    // Without this transaction each insert would commit by itself.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail(db);
    for (const std::string& table : tables)
        if (!FillTable(db, table)) {
            // FillTable has already recorded the error, so the result of the ROLLBACK is not
            // looked at.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? true : Fail(db);
}

} // namespace sqlce
