/*
 * Both checks share one helper that takes the provider's error text into a local string, so the
 * description is lost and callers learn only that something failed.
 */
#include "app/storage/axf/sql_compact_error.h"

#include <string>

#include "platform/sqlce/data_source.h"

namespace SqlCompact {

namespace {

void DropErrorRecords() {
    std::string description;
    sqlce::TakeErrorInfo(description);
}

} // namespace

void CheckResult(sqlce::Result result) {
    if (sqlce::Failed(result)) {
        DropErrorRecords();
        throw Error("Bad HRESULT");
    }
}

int TestResult(sqlce::Result result) {
    if (!sqlce::Failed(result))
        return 1;
    DropErrorRecords();
    return 0;
}

} // namespace SqlCompact
