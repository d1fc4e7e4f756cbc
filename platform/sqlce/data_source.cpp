#include "platform/sqlce/data_source.h"

#include <sqlite3.h>

#include <cctype>

#include "platform/sqlce/catalog.h"

namespace sqlce {

namespace {

thread_local std::string lastError;
thread_local bool hasError = false;

// The statement's text after its end holds nothing but blanks and semicolons.
bool OnlyBlanks(const char* tail, const char* end) {
    for (; tail != nullptr && tail < end; ++tail)
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
            return false;
    return true;
}

Result Prepare(sqlite3* db, std::string_view sql, sqlite3_stmt*& statement) {
    statement = nullptr;
    if (db == nullptr) {
        SetErrorInfo("the data source is not initialised");
        return kFail;
    }
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK ||
        statement == nullptr) {
        SetErrorInfo(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        statement = nullptr;
        return kFail;
    }
    if (!OnlyBlanks(tail, sql.data() + sql.size())) {
        SetErrorInfo("one statement per command");
        sqlite3_finalize(statement);
        statement = nullptr;
        return kFail;
    }
    return kOk;
}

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
    // Domains are foreign keys: a code that no domain row holds is refused.
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK || !AttachCatalog(db)) {
        if (!hasError)
            SetErrorInfo(sqlite3_errmsg(db));
        sqlite3_close(db);
        return kFail;
    }
    db_ = db;
    return kOk;
}

void DataSource::Uninitialize() {
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

Result DataSource::Execute(std::string_view sql, std::unique_ptr<Rowset>* rowset) {
    sqlite3_stmt* statement = nullptr;
    if (Failed(Prepare(db_, sql, statement)))
        return kFail;
    if (rowset != nullptr) {
        auto made = std::make_unique<Rowset>(db_, statement, std::string());
        if (Failed(made->Start()))
            return kFail;
        *rowset = std::move(made);
        return kOk;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        SetErrorInfo(sqlite3_errmsg(db_));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? kOk : kFail;
}

Result DataSource::OpenRowset(std::string_view table, std::unique_ptr<Rowset>& rowset) {
    if (table.empty()) {
        SetErrorInfo("no table name");
        return kFail;
    }
    const std::string sql = "SELECT * FROM main." + QuoteName(table);
    sqlite3_stmt* statement = nullptr;
    if (Failed(Prepare(db_, sql, statement)))
        return kFail;
    auto made = std::make_unique<Rowset>(db_, statement, std::string(table));
    if (Failed(made->Start()))
        return kFail;
    rowset = std::move(made);
    return kOk;
}

} // namespace sqlce
