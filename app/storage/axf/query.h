// One SQL query, executed when made and read one row at a time into its row binder. A query that
// failed has no row binder and yields no rows.
#pragma once

#include <memory>
#include <string>

#include "app/storage/axf/row_binder.h"

namespace sqlce {
class DataSource;
class Rowset;
} // namespace sqlce

namespace SqlCompact {

class Query {
public:
    Query(const std::wstring& sql, sqlce::DataSource& source);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    // Null when the query failed.
    RowBinder* GetRowBinder() { return binder_.get(); }
    // 1 when the next row is in the binder's buffer; 0 at the end (and after), on failure and for
    // a failed query.
    int Next();

private:
    std::unique_ptr<sqlce::Rowset> rowset_;
    std::unique_ptr<RowBinder> binder_;
    int rowsObtained_ = 0;
};

// One table opened by name for inserting rows.
class Table {
public:
    Table(const std::wstring& name, sqlce::DataSource& source);
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table();

    bool IsUsable() const { return binder_ != nullptr; }
    // The binder whose setters fill the row to insert.
    RowBinder* GetRowBinder() { return binder_.get(); }
    // 1 when the buffer was inserted as a new row (its key in `key` when given), 0 otherwise.
    int Insert(int64_t* key = nullptr);

private:
    std::unique_ptr<sqlce::Rowset> rowset_;
    std::unique_ptr<RowBinder> binder_;
    std::wstring name_;
};

} // namespace SqlCompact
