/*
 * Lends prepared SQLite statements by command text and takes them back. Acquire reuses an idle
 * entry or prepares a statement and fills in a lease; releasing the lease leads to GiveBack, which
 * keeps the statement or finalises it. One mutex guards the list, which holds the entries, and the
 * two maps that point into it, so an entry must leave all three together.
 */
#include "platform/sqlce/statement_cache.h"

#include <sqlite3.h>

#include <cctype>

#include "platform/sqlce/data_source.h"

namespace sqlce {

namespace {

// The statement's text after its end holds nothing but blanks and semicolons.
bool OnlyBlanks(const char* tail, const char* end) {
    // A comment after the semicolon counts as more text and gets the command refused.
    for (; tail != nullptr && tail < end; ++tail)
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
            return false;
    return true;
}

sqlite3_stmt* Prepare(sqlite3* db, std::string_view sql, unsigned flags) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // The view need not end in a zero byte, so its size is passed. Text holding only blanks or
    // comments prepares without error but gives no statement, hence the null test.
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &statement, &tail) != SQLITE_OK ||
        statement == nullptr) {
        SetErrorInfo(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (!OnlyBlanks(tail, sql.data() + sql.size())) {
        SetErrorInfo("one statement per command");
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

} // namespace

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept {
    if (this != &other) {
        Release();
        cache_ = std::move(other.cache_);
        statement_ = other.statement_;
        described_ = other.described_;
        cached_ = other.cached_;
        other.statement_ = nullptr;
        other.described_ = nullptr;
    }
    return *this;
}

void StatementLease::Release() {
    // The cache is let go last: this lease may be its last owner, and GiveBack still needs its
    // mutex and maps.
    if (statement_ != nullptr && cache_)
        cache_->GiveBack(statement_, cached_);
    statement_ = nullptr;
    described_ = nullptr;
    cache_.reset();
}

Result StatementCache::Acquire(std::string_view sql, StatementLease& lease) {
    // Before the lock: GiveBack takes the same non-recursive mutex and would deadlock.
    lease.Release();
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ == nullptr) {
        SetErrorInfo("the data source is not initialised");
        return kFail;
    }
    const auto found = bySql_.find(sql);
    if (found != bySql_.end() && !found->second->lent) {
        found->second->lent = true;
        entries_.splice(entries_.begin(), entries_, found->second);
        lease.cache_ = shared_from_this();
        lease.statement_ = found->second->statement;
        lease.described_ = &found->second->described;
        lease.cached_ = true;
        return kOk;
    }
    // One entry per text: while the kept statement is lent, a second one is prepared outside the
    // cache.
    const bool keep = found == bySql_.end() && capacity_ != 0;
    sqlite3_stmt* statement = Prepare(db_, sql, keep ? SQLITE_PREPARE_PERSISTENT : 0);
    if (statement == nullptr)
        return kFail;
    if (keep) {
        entries_.push_front(Entry{std::string(sql), statement, true, {}});
        // The key views the entry's own string, which stays put because list nodes never move,
        // even when spliced.
        bySql_.emplace(entries_.front().sql, entries_.begin());
        byStatement_.emplace(statement, entries_.begin());
        Evict();
    }
    lease.cache_ = shared_from_this();
    lease.statement_ = statement;
    lease.described_ = keep ? &entries_.front().described : nullptr;
    lease.cached_ = keep;
    return kOk;
}

void StatementCache::Evict() {
    for (auto it = entries_.end(); entries_.size() > capacity_ && it != entries_.begin();) {
        --it;
        // Lent statements are skipped, so the list can exceed its capacity for a while.
        if (it->lent)
            continue;
        sqlite3_finalize(it->statement);
        // Erased before the list entry, whose string the key views.
        bySql_.erase(it->sql);
        byStatement_.erase(it->statement);
        it = entries_.erase(it);
    }
}

void StatementCache::GiveBack(sqlite3_stmt* statement, bool cached) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = cached ? byStatement_.find(statement) : byStatement_.end();
    if (found == byStatement_.end()) {
        sqlite3_finalize(statement);
        return;
    }
    found->second->lent = false;
    if (db_ == nullptr) {
        sqlite3_finalize(statement);
        bySql_.erase(found->second->sql);
        entries_.erase(found->second);
        byStatement_.erase(found);
    } else {
        Evict(); // back under the bound when every statement was lent
    }
}

void StatementCache::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Lent entries stay listed so that GiveBack can find and finalise them.
        if (it->lent) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->statement);
        bySql_.erase(it->sql);
        byStatement_.erase(it->statement);
        it = entries_.erase(it);
    }
    db_ = nullptr;
}

} // namespace sqlce
