// A rowset of the provider: the rows of one query read one at a time, or one table into which
// rows are inserted. Values go into the caller's row buffer through accessors (lists of bindings)
// in the platform's layout: per binding a 4-byte length, a 4-byte status and the value. Text is
// given as UTF-16 code units, cut to the column's size and terminated; dates, times and timestamps
// are parsed from their ISO texts (another text reads as NULL); long columns are given as a
// SequentialStream the reader releases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/sqlce/sqlce_types.h"
#include "platform/sqlce/statement_cache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sqlce {

class Rowset {
public:
    // Takes the prepared statement (handed back when the rowset closes). A query is stepped to its
    // first row here, so its columns can be described by the first value where they have no
    // declared type; `table` names a table rowset (not stepped, rows inserted into that table).
    Rowset(sqlite3* db, StatementLease statement, std::string table);
    Rowset(const Rowset&) = delete;
    Rowset& operator=(const Rowset&) = delete;
    ~Rowset() = default;

    // kFail when the first step of a query failed.
    Result Start();
    const std::vector<ColumnInfo>& GetColumnInfo() const { return columns_; }

    // An accessor over `count` bindings of a row buffer of `rowSize` bytes; every binding must lie
    // inside it.
    Result CreateAccessor(const Binding* bindings, size_t count, uint32_t rowSize, int& accessor);
    Result ReleaseAccessor(int accessor);

    // Moves to the next row: `obtained` 1, or 0 at the end (and at every later call).
    Result GetNextRows(int& obtained);
    void ReleaseRows() { rowHeld_ = false; }
    // Fills every binding of the accessor from the current row.
    Result GetData(int accessor, uint8_t* buffer);

    // A new row for a table rowset from the accessor's bindings that are not kStatusIgnore; SetData
    // adds the long values (streams, released once read); Update writes it and gives its key.
    Result InsertRow(int accessor, const uint8_t* buffer);
    Result SetData(int accessor, const uint8_t* buffer);
    Result Update(int64_t& key);

private:
    using Value = std::variant<std::monostate, int64_t, double, std::u16string, std::string>;
    struct Accessor {
        std::vector<Binding> bindings;
        bool live = false;
    };
    Result TakeValues(int accessor, const uint8_t* buffer, bool longValues);
    void FillBinding(const Binding& binding, uint8_t* buffer);

    sqlite3* db_;
    StatementLease lease_;
    sqlite3_stmt* statement_;
    std::string table_;
    std::vector<ColumnInfo> columns_;
    std::vector<Accessor> accessors_;
    bool firstPending_ = false;
    bool done_ = false;
    bool rowHeld_ = false;
    bool inserting_ = false;
    std::vector<std::pair<int, Value>> pending_; // 1-based column and its value
};

} // namespace sqlce
