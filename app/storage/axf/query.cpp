/*
 * Query and Table each pair a rowset with a RowBinder that points to it, and turn provider errors
 * into a missing binder or a 0. Query executes its SQL on construction, then each Next gives back
 * the previous row before fetching another.
 */
#include "app/storage/axf/query.h"

#include "app/storage/axf/sql_compact_error.h"
#include "platform/sqlce/data_source.h"
#include "platform/text/utf8.h"

namespace SqlCompact {

Query::Query(const std::wstring& sql, sqlce::DataSource& source) {
    try {
        std::unique_ptr<sqlce::Rowset> rowset;
        CheckResult(source.Execute(text::WideToUtf8(sql), &rowset));
        rowset_ = std::move(rowset);
        binder_ = std::make_unique<RowBinder>(*rowset_);
    } catch (const Error&) {
        // The query yields no rows.
    }
}

Query::~Query() {
    // The binder goes first: its destructor releases accessors through the rowset, which must
    // still exist.
    binder_.reset();
    if (rowset_ && rowsObtained_ != 0)
        rowset_->ReleaseRows();
}

int Query::Next() {
    try {
        if (rowset_ && rowsObtained_ != 0)
            rowset_->ReleaseRows();
        // Cleared before anything can fail, so the rows just released are not released again.
        rowsObtained_ = 0;
        if (!rowset_ || !binder_)
            return 0;
        CheckResult(rowset_->GetNextRows(rowsObtained_));
        if (rowsObtained_ == 0)
            return 0;
        return binder_->FetchRow(*rowset_);
    } catch (const Error&) {
        return 0;
    }
}

Table::Table(const std::wstring& name, sqlce::DataSource& source) : name_(name) {
    try {
        std::unique_ptr<sqlce::Rowset> rowset;
        CheckResult(source.OpenRowset(text::WideToUtf8(name), rowset));
        rowset_ = std::move(rowset);
        binder_ = std::make_unique<RowBinder>(*rowset_);
    } catch (const Error&) {
        binder_.reset();
    }
}

Table::~Table() {
    binder_.reset();
}

int Table::Insert(int64_t* key) {
    if (!rowset_ || !binder_)
        return 0;
    int64_t made = 0;
    const int result = binder_->InsertRow(*rowset_, made);
    // The caller's key changes only after a successful insert.
    if (result == 1 && key != nullptr)
        *key = made;
    return result;
}

} // namespace SqlCompact
