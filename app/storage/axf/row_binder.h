// The column bindings and the one row buffer of a rowset. Per column the buffer holds, from a
// 4-aligned start, a 4-byte length, a 4-byte status and the value (text as UTF-16 code units with
// a terminator; a long column as the stream of its value). Ordinary columns come first in column
// order, then the long ones; every status starts as "ignore", so an insert leaves each column no
// setter touched to the database's default. Values move in and out by memcpy: the layout does not
// align doubles.
//
// Column indexes are 0-based positions in the rowset's columns; names compare in lower case.
// GetType and the Find/GetBinding lookups raise the layer's error; every other operation catches
// it: a setter then sets nothing, a reader gives none or 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sqlce/sqlce_types.h"

namespace sqlce {
class Rowset;
}

namespace SqlCompact {

class RowBinder {
public:
    // Binds every column of the rowset; an error keeps the bindings made so far.
    explicit RowBinder(sqlce::Rowset& rowset);
    RowBinder(const RowBinder&) = delete;
    RowBinder& operator=(const RowBinder&) = delete;
    // Releases the accessors and any stream the buffer still holds.
    ~RowBinder();

    int GetBindingCount() const { return static_cast<int>(bindings_.size()); }
    uint16_t GetType(int index);
    // The value in the buffer when the column's status is OK; null for NULL or a missing column.
    const void* GetValue(int index);
    const void* GetValue(const std::wstring& name);

    // Typed reading of a column whose status is OK; false otherwise. GetInt converts every integer,
    // real and yes/no type the provider gives (the key, objectid, axf_status, srid, geometry_type
    // and coord_dimension are read through it); GetNumber does the same as a double for the numeric
    // types only; GetText reads a WSTR column.
    bool GetInt(int index, int32_t& value);
    bool GetInt(const std::wstring& name, int32_t& value);
    bool GetNumber(int index, double& value);
    bool GetText(int index, std::wstring& text);
    bool GetText(const std::wstring& name, std::wstring& text);
    template <class T> bool GetRecord(int index, T& record) {
        const void* value = GetValue(index);
        if (value == nullptr)
            return false;
        std::memcpy(&record, value, sizeof record);
        return true;
    }

    // The binding of a column index or name, and the binding position of a 1-based ordinal; raise
    // "Binding not found" or "RowBinder::GetBinding - invalid index".
    int FindBinding(int index);
    int FindBindingByName(const std::wstring& name);
    int GetBinding(int ordinal);

    // Setters by column name, refusing a missing column or a type that does not fit.
    void SetText(const std::wstring& name, const wchar_t* text);
    void SetNumber(const std::wstring& name, double value);
    void SetInt(const std::wstring& name, int32_t value);
    void SetBool(const std::wstring& name, unsigned char value);
    void SetDate(const std::wstring& name, const sqlce::DbDate& date);
    void SetTime(const std::wstring& name, const sqlce::DbTime& time);
    void SetTimestamp(const std::wstring& name, const sqlce::DbTimestamp& timestamp);
    // A long column's value from a copy of the bytes, handed over in a stream.
    void SetBlob(const std::wstring& name, const uint8_t* bytes, uint32_t count);

    // Appends a long column's bytes (read in 1024-byte pieces); 0 for NULL or on a failed read.
    int ReadBlob(int index, std::vector<uint8_t>& bytes);

    // The current row into the buffer; 1 or 0.
    int FetchRow(sqlce::Rowset& rowset);
    // The buffer as a new row of a table rowset; 1 with the row's key, or 0.
    int InsertRow(sqlce::Rowset& rowset, int64_t& key);

    const std::vector<std::wstring>& ColumnNames() const { return names_; }

private:
    int FindNamed(const std::wstring& name); // -1 when missing, never raises
    int BindingOf(int index) const;          // likewise
    uint8_t* Value(int binding) { return buffer_.data() + bindings_[static_cast<size_t>(binding)].valueOffset; }
    uint32_t Status(int binding) const;
    void SetValue(int binding, const void* value, uint32_t size, uint32_t length);
    void ReleaseStreams();

    sqlce::Rowset* rowset_;
    std::vector<int> columnOfBinding_;
    std::vector<std::wstring> names_;
    int mainAccessor_ = 0;
    std::vector<int> accessorOfBinding_;
    std::vector<uint8_t> buffer_;
    std::vector<sqlce::Binding> bindings_;
    std::vector<uint32_t> sizes_; // declared size of each binding's column (characters for text)
};

} // namespace SqlCompact
