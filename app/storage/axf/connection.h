// The data source of one AXF database file. Queries, statements and tables are made on it, each
// used for one operation and deleted.
#pragma once

#include <memory>
#include <string>

#include "app/storage/axf/query.h"
#include "platform/sqlce/data_source.h"

namespace SqlCompact {

class Connection {
public:
    // Keeps the device path; nothing is opened.
    explicit Connection(std::wstring path) : path_(std::move(path)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Close(); }

    // 1 when the existing database opened, else 0 (the connection then holds nothing).
    int Open();
    int IsOpen() const { return source_ && source_->IsInitialized() ? 1 : 0; }
    void Close() { source_.reset(); }

    // A new query on this connection, owned by the caller; it yields no rows when it failed.
    std::unique_ptr<Query> CreateQuery(const std::wstring& sql);
    // Runs a statement without rows: 1, or 0 on any failure.
    int Execute(const std::wstring& sql);
    // A new table for inserting rows, or null when it cannot be opened.
    std::unique_ptr<Table> OpenTable(const std::wstring& name);

    const std::wstring& GetPath() const { return path_; }

private:
    std::wstring path_;
    std::unique_ptr<sqlce::DataSource> source_;
};

} // namespace SqlCompact
