// The prepared statements of one connection, kept by their text for the next command of the same
// text (bounded, least recently used first out). A statement is lent to one rowset at a time: a
// command whose statement is out gets a fresh one, dropped once done. A statement coming back is
// reset (its read transaction ends, so other processes may write) and its bindings cleared.
// Statements prepared with prepare_v3 re-prepare themselves after a schema change.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sqlce/sqlce_types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sqlce {

class StatementCache;

// A kept statement's columns as described from their declared types, valid while the statement
// has been prepared again as many times as when they were described.
struct DescribedColumns {
    std::vector<ColumnInfo> columns;
    std::vector<bool> declared; // described from a declared type, not by a value
    int prepared = -1;
};

// One statement on loan; handed back when released or destroyed.
class StatementLease {
public:
    StatementLease() = default;
    StatementLease(StatementLease&& other) noexcept { *this = std::move(other); }
    StatementLease& operator=(StatementLease&& other) noexcept;
    ~StatementLease() { Release(); }

    sqlite3_stmt* Get() const { return statement_; }
    // The kept statement's column descriptions, which only the borrower touches; null for a
    // statement dropped once done.
    DescribedColumns* Described() const { return described_; }
    void Release();

private:
    friend class StatementCache;
    std::shared_ptr<StatementCache> cache_;
    sqlite3_stmt* statement_ = nullptr;
    DescribedColumns* described_ = nullptr;
    bool cached_ = false;
};

class StatementCache : public std::enable_shared_from_this<StatementCache> {
public:
    static constexpr size_t kDefaultCapacity = 32;

    StatementCache(sqlite3* db, size_t capacity) : db_(db), capacity_(capacity) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { Close(); }

    // The statement of `sql`, which must be one statement (blanks and ";" may follow); kFail with
    // the error recorded otherwise.
    Result Acquire(std::string_view sql, StatementLease& lease);
    // Before the connection closes: idle statements are finalised now, lent ones when they return.
    void Close();

private:
    struct Entry {
        std::string sql;
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
        DescribedColumns described;
    };
    friend class StatementLease;
    void GiveBack(sqlite3_stmt* statement, bool cached);
    void Evict();

    std::mutex mutex_;
    sqlite3* db_;
    size_t capacity_;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> bySql_;
    std::unordered_map<sqlite3_stmt*, std::list<Entry>::iterator> byStatement_;
};

} // namespace sqlce
