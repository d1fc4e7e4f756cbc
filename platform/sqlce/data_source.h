// The database provider under the AXF access layer, on SQLite: a data source is one open database
// file; commands run one SQL statement each and give a rowset for a query; a table opens by name
// as a rowset that inserts rows. The connection is opened in serialized mode, so the one data
// source of a job may be used from the UI and the position threads (each call is atomic; callers
// that need several calls to stay together hold their own lock).
//
// Statements are kept for the next command of the same text (StatementCache); a query's texts that
// differ only in a compared literal share one statement, the literal bound (NormalizeSql).
//
// SQL Server Compact's catalog views do not exist in SQLite: at each open an in-memory database
// named information_schema is attached and filled with columns, key_column_usage and
// referential_constraints from the tables' declarations. It is a snapshot of the schema at open.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sqlce/rowset.h"
#include "platform/sqlce/sqlce_types.h"
#include "platform/sqlce/statement_cache.h"

struct sqlite3;

namespace sqlce {

class DataSource {
public:
    DataSource() = default;
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;
    ~DataSource() { Uninitialize(); }

    // Opens an existing database file (host path) read-write; kFail for a missing file, one that
    // is no SQLite database, or a catalog that cannot be read.
    Result Initialize(const std::string& hostPath);
    void Uninitialize();
    bool IsInitialized() const { return db_ != nullptr; }

    // Runs one SQL statement (text after it other than blanks and a ";" is refused). With `rowset`
    // the statement is a query and its rowset is given positioned before the first row; without,
    // it runs to its end and its rows, if any, are dropped.
    Result Execute(std::string_view sql, std::unique_ptr<Rowset>* rowset);
    // The table as an updatable rowset (its rows are not read); kFail for a missing table.
    Result OpenRowset(std::string_view table, std::unique_ptr<Rowset>& rowset);

    sqlite3* Handle() { return db_; }

private:
    // The normalised statement of `sql` with its literals bound.
    Result Prepare(std::string_view sql, StatementLease& lease);

    sqlite3* db_ = nullptr;
    std::shared_ptr<StatementCache> cache_;
};

// Takes the description of the calling thread's last failure (cleared by this); false when none.
bool TakeErrorInfo(std::string& description);
// Records a failure for TakeErrorInfo.
void SetErrorInfo(std::string description);

// An SQL identifier in double quotes, every inner '"' doubled.
std::string QuoteName(std::string_view name);

} // namespace sqlce
