/*
 * Open publishes the source only after it has initialized, so source_ is either null or ready to
 * use. Failures come back as 0, null or a query without rows.
 */
#include "app/storage/axf/connection.h"

#include "app/storage/axf/sql_compact_error.h"
#include "platform/files/device_root.h"
#include "platform/text/utf8.h"

namespace SqlCompact {

int Connection::Open() {
    Close();
    std::string host;
    if (!files::ToHostPath(path_, host))
        return 0;
    auto source = std::make_unique<sqlce::DataSource>();
    if (!TestResult(source->Initialize(host)))
        return 0;
    source_ = std::move(source);
    return 1;
}

std::unique_ptr<Query> Connection::CreateQuery(const std::wstring& sql) {
    // It is never initialized here and gives Query the reference it needs while the connection is
    // closed.
    static sqlce::DataSource closed;
    return std::make_unique<Query>(sql, source_ ? *source_ : closed);
}

int Connection::Execute(const std::wstring& sql) {
    if (!source_)
        return 0;
    // The null argument asks for no rowset; an error stops here.
    try {
        CheckResult(source_->Execute(text::WideToUtf8(sql), nullptr));
        return 1;
    } catch (const Error&) {
        return 0;
    }
}

std::unique_ptr<Table> Connection::OpenTable(const std::wstring& name) {
    if (!source_)
        return nullptr;
    auto table = std::make_unique<Table>(name, *source_);
    if (!table->IsUsable())
        return nullptr;
    return table;
}

} // namespace SqlCompact
