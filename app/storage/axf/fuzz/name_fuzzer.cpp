// Any table name (the fuzz input as UTF-8), made into a table by SQLite's own quoting, is reached
// exactly through the access layer's identifiers: the provider's insert and a bound query find
// that table and no other, and a sentinel table is untouched.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/storage/axf/query.h"
#include "app/storage/axf/statement.h"
#include "platform/sqlce/data_source.h"
#include "platform/text/utf8.h"
#include "tests/support/fuzz_check.h"

using fuzz_support::Check;

namespace {

int Count(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200)
        return 0;
    const std::wstring name = text::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    const std::string utf8 = text::WideToUtf8(name);
    // SQLite keeps names to C strings and reserves its own prefix.
    if (utf8.find('\0') != std::string::npos || sqlite3_strnicmp(utf8.c_str(), "sqlite_", 7) == 0)
        return 0;
    sqlce::DataSource source;
    Check(source.Initialize(":memory:") == sqlce::kOk);
    sqlite3* db = source.Handle();
    char* create = sqlite3_mprintf("CREATE TABLE sentinel(v int); INSERT INTO sentinel VALUES(1);"
                                   "CREATE TABLE \"%w\"(v int)",
                                   utf8.c_str());
    const int created = sqlite3_exec(db, create, nullptr, nullptr, nullptr);
    sqlite3_free(create);
    if (created != SQLITE_OK) {
        // Only a name that is the sentinel's own, in any case, may be refused.
        Check(sqlite3_stricmp(utf8.c_str(), "sentinel") == 0);
        return 0;
    }

    std::unique_ptr<sqlce::Rowset> table;
    // The provider opens no table without a name, even where SQLite would make one.
    if (utf8.empty()) {
        Check(source.OpenRowset(utf8, table) == sqlce::kFail);
        return 0;
    }
    Check(source.OpenRowset(utf8, table) == sqlce::kOk);
    sqlce::Binding binding{1, 8, 0, 4, 4, sqlce::kTypeI4, 0, 0};
    uint8_t buffer[12] = {};
    const uint32_t length = 4, ok = sqlce::kStatusOk;
    const int32_t seven = 7;
    std::memcpy(buffer, &length, 4);
    std::memcpy(buffer + 4, &ok, 4);
    std::memcpy(buffer + 8, &seven, 4);
    int accessor = 0;
    int64_t key = 0;
    Check(table->CreateAccessor(&binding, 1, sizeof buffer, accessor) == sqlce::kOk);
    Check(table->InsertRow(accessor, buffer) == sqlce::kOk && table->Update(key) == sqlce::kOk && key == 1);

    SqlCompact::Statement sql(L"select v from ? where v=?");
    sql.BindIdentifier(name);
    sql.BindInt(7);
    SqlCompact::Query query(sql.GetSql(), source);
    Check(query.GetRowBinder() != nullptr && query.Next() == 1);
    int32_t v = 0;
    Check(query.GetRowBinder()->GetInt(0, v) && v == 7);
    Check(query.Next() == 0);
    Check(Count(db, "SELECT count(*) FROM sentinel") == 1);
    Check(Count(db, "SELECT count(*) FROM main.sqlite_schema WHERE type='table'") == 2);
    return 0;
}
