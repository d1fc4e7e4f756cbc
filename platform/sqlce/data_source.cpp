#include "platform/sqlce/data_source.h"

#include <sqlite3.h>

#include <variant>

#include "platform/files/storage_cards.h"
#include "platform/sqlce/catalog.h"
#include "platform/sqlce/sql_normalizer.h"

namespace sqlce {

namespace {

thread_local std::string lastError;
thread_local bool hasError = false;

} // namespace

bool TakeErrorInfo(std::string& description) {
    if (!hasError)
        return false;
    description = std::move(lastError);
    lastError.clear();
    hasError = false;
    return true;
}

void SetErrorInfo(std::string description) {
    lastError = std::move(description);
    hasError = true;
}

std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

Result DataSource::Initialize(const std::string& hostPath) {
    Uninitialize();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(hostPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        SetErrorInfo(db != nullptr ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return kFail;
    }
    // A quoted name that is no column must fail, not read as its own text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, 5000);
    // Reads through a mapping of the file: every query's read transaction checks the file's change
    // counter, which is then a copy from the mapping instead of a read call. Writes still go through
    // the journal and write calls. Not on a card: a pulled card would end the program at the next
    // read of the mapping, where a read call only fails.
    //
    // Each logged point is its own transaction. A write-ahead log commits one with an append to
    // the log, synced only at checkpoints: a killed program loses no committed point, and a power
    // cut at most the last ones, never the file's consistency. Not on a card either: the log's
    // index is a shared mapping too.
    if (!files::IsOnRemovableMedium(hostPath)) {
        sqlite3_exec(db, "PRAGMA main.mmap_size = 268435456", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA main.journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA main.synchronous = NORMAL", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(db, "PRAGMA main.journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    // Domains are foreign keys: a code that no domain row holds is refused.
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK || !AttachCatalog(db)) {
        if (!hasError)
            SetErrorInfo(sqlite3_errmsg(db));
        sqlite3_close(db);
        return kFail;
    }
    db_ = db;
    cache_ = std::make_shared<StatementCache>(db_, StatementCache::kDefaultCapacity);
    return kOk;
}

void DataSource::Uninitialize() {
    // Rowsets still open keep their statements, and close_v2 the connection, until they close.
    if (cache_)
        cache_->Close();
    cache_.reset();
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

Result DataSource::Prepare(std::string_view sql, StatementLease& lease) {
    if (db_ == nullptr) {
        SetErrorInfo("the data source is not initialised");
        return kFail;
    }
    const NormalizedSql normalized = NormalizeSql(sql);
    if (Failed(cache_->Acquire(normalized.text, lease)))
        // A text that does not prepare is reported as it was written.
        return normalized.parameters.empty() ? kFail : cache_->Acquire(sql, lease);
    sqlite3_stmt* statement = lease.Get();
    int index = 1;
    for (const SqlParameter& parameter : normalized.parameters) {
        int rc;
        if (const auto* integer = std::get_if<int64_t>(&parameter.value))
            rc = sqlite3_bind_int64(statement, index, *integer);
        else if (const auto* real = std::get_if<double>(&parameter.value))
            rc = sqlite3_bind_double(statement, index, *real);
        else {
            const std::string& text = std::get<std::string>(parameter.value);
            rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            SetErrorInfo(sqlite3_errmsg(db_));
            lease.Release();
            return kFail;
        }
        ++index;
    }
    return kOk;
}

Result DataSource::Execute(std::string_view sql, std::unique_ptr<Rowset>* rowset) {
    StatementLease lease;
    if (Failed(Prepare(sql, lease)))
        return kFail;
    if (rowset != nullptr) {
        auto made = std::make_unique<Rowset>(db_, std::move(lease), std::string());
        if (Failed(made->Start()))
            return kFail;
        *rowset = std::move(made);
        return kOk;
    }
    int rc;
    while ((rc = sqlite3_step(lease.Get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        SetErrorInfo(sqlite3_errmsg(db_));
    return rc == SQLITE_DONE ? kOk : kFail;
}

Result DataSource::OpenRowset(std::string_view table, std::unique_ptr<Rowset>& rowset) {
    if (table.empty()) {
        SetErrorInfo("no table name");
        return kFail;
    }
    const std::string sql = "SELECT * FROM main." + QuoteName(table);
    StatementLease lease;
    if (Failed(Prepare(sql, lease)))
        return kFail;
    auto made = std::make_unique<Rowset>(db_, std::move(lease), std::string(table));
    if (Failed(made->Start()))
        return kFail;
    rowset = std::move(made);
    return kOk;
}

} // namespace sqlce
