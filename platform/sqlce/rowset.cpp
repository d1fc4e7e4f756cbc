/*
 * Reads a query's rows into caller buffers and inserts rows into a table, both through accessors
 * that say where each value, length and status lies. Start comes first: it steps a query to its
 * first row and describes the columns against which CreateAccessor checks its bindings. For
 * reading, GetNextRows makes a row current and GetData copies it out. For inserting, InsertRow
 * collects the plain values in pending_, SetData adds the streamed ones, and Update turns pending_
 * into one INSERT. The table name, empty for a query, decides which of the two paths is open.
 */
#include "platform/sqlce/rowset.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/sqlce/data_source.h"
#include "platform/sqlce/date_text.h"
#include "platform/sqlce/declared_type.h"
#include "platform/sqlce/memory_stream.h"

namespace sqlce {

namespace {

// The least value size a binding of the type needs.
uint32_t NaturalSize(uint16_t type) {
    switch (type) {
    case kTypeI1:
    case kTypeUI1:
        return 1;
    case kTypeI2:
    case kTypeUI2:
    case kTypeBool:
    case kTypeWStr:
        return 2;
    case kTypeI4:
    case kTypeUI4:
    case kTypeR4:
        return 4;
    case kTypeR8:
        return 8;
    case kTypeDbDate:
    case kTypeDbTime:
        return 6;
    case kTypeDbTimestamp:
        return 16;
    case kTypeIUnknown:
        return sizeof(SequentialStream*);
    // Zero stands both for kTypeBytes, which may have any size, and for types that cannot be
    // bound; CreateAccessor tells the two apart.
    default:
        return 0;
    }
}

// Put and Get go through memcpy because an offset in a row buffer need not be aligned for T.
template <class T> void Put(uint8_t* buffer, uint32_t offset, T value) { std::memcpy(buffer + offset, &value, sizeof value); }
template <class T> T Get(const uint8_t* buffer, uint32_t offset) {
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

// Takes the connection's latest message, so it has to run before another SQLite call on that
// connection can replace it.
Result Fail(sqlite3* db) {
    SetErrorInfo(db != nullptr ? sqlite3_errmsg(db) : "no database");
    return kFail;
}

} // namespace

// statement_ is read from lease_ and not from the parameter, which has been moved from by then.
// This relies on lease_ being declared before statement_.
Rowset::Rowset(sqlite3* db, StatementLease statement, std::string table)
    : db_(db), lease_(std::move(statement)), statement_(lease_.Get()), table_(std::move(table)) {}

Result Rowset::Start() {
    if (table_.empty()) {
        // The row this step lands on is not lost: firstPending_ makes the first GetNextRows hand
        // it out without stepping again.
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW)
            firstPending_ = true;
        else if (rc == SQLITE_DONE)
            done_ = true;
        else
            return Fail(db_);
    }
    // Declared types are described once per preparation of a kept statement.
    DescribedColumns* described = lease_.Described();
    // SQLite counts here how often it has prepared the statement again by itself, as it does after
    // a schema change. A count that differs from the stored one means the kept description may no
    // longer fit. It is read after the step above because that step can raise it.
    const int prepared = sqlite3_stmt_status(statement_, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int count = sqlite3_column_count(statement_);
    const bool known = described != nullptr && described->prepared == prepared &&
                       described->columns.size() == static_cast<size_t>(count);
    if (known)
        columns_ = described->columns;
    else
        columns_.assign(static_cast<size_t>(count), ColumnInfo{});
    for (int i = 0; i < count; ++i) {
        ColumnInfo& column = columns_[static_cast<size_t>(i)];
        // A declared type holds for as long as the preparation does, so it is reused. The other
        // columns depend on the first value of this run and are described afresh each time.
        if (known && described->declared[static_cast<size_t>(i)])
            continue;
        const char* name = sqlite3_column_name(statement_, i);
        column.name = name != nullptr ? name : "";
        column.ordinal = i + 1;
        const char* declared = sqlite3_column_decltype(statement_, i);
        // An expression such as count(*) has no declared type, so the first row's value decides;
        // without a row the column is described as NULL.
        if (declared != nullptr)
            DescribeDeclaredType(declared, column);
        else
            DescribeStorageClass(firstPending_ ? sqlite3_column_type(statement_, i) : SQLITE_NULL, column);
    }
    if (described != nullptr && !known) {
        described->columns = columns_;
        described->declared.assign(static_cast<size_t>(count), false);
        // The flags tell the next Start on this kept statement which columns it may skip.
        for (int i = 0; i < count; ++i)
            described->declared[static_cast<size_t>(i)] = sqlite3_column_decltype(statement_, i) != nullptr;
        described->prepared = prepared;
    }
    return kOk;
}

Result Rowset::CreateAccessor(const Binding* bindings, size_t count, uint32_t rowSize, int& accessor) {
    Accessor made;
    for (size_t i = 0; i < count; ++i) {
        const Binding& b = bindings[i];
        // The sum is made in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32
        // bits and pass the check against rowSize.
        const uint64_t end = static_cast<uint64_t>(b.valueOffset) + b.maxLength;
        // FillBinding and TakeValues rely on these checks and do not repeat them: the ordinal
        // names an existing column, the type's full size fits in maxLength, and the value, length
        // and status all lie inside the row.
        if (b.ordinal < 1 || b.ordinal > static_cast<int>(columns_.size()) || b.maxLength < NaturalSize(b.type) ||
            (NaturalSize(b.type) == 0 && b.type != kTypeBytes) || end > rowSize ||
            static_cast<uint64_t>(b.lengthOffset) + 4 > rowSize || static_cast<uint64_t>(b.statusOffset) + 4 > rowSize) {
            SetErrorInfo("binding outside the row or of a type the column cannot give");
            return kInvalidArgument;
        }
        made.bindings.push_back(b);
    }
    made.live = true;
    accessors_.push_back(std::move(made));
    // The handle is the index plus one, so the first accessor is 1 and 0 is never valid.
    accessor = static_cast<int>(accessors_.size());
    return kOk;
}

Result Rowset::ReleaseAccessor(int accessor) {
    if (accessor < 1 || accessor > static_cast<int>(accessors_.size()) || !accessors_[static_cast<size_t>(accessor - 1)].live)
        return kInvalidArgument;
    // The slot is emptied but stays in the vector, so the handles of the other accessors keep
    // their meaning and this one is not given out again.
    accessors_[static_cast<size_t>(accessor - 1)] = Accessor{};
    return kOk;
}

Result Rowset::GetNextRows(int& obtained) {
    obtained = 0;
    if (firstPending_) {
        firstPending_ = false;
        rowHeld_ = true;
        obtained = 1;
        return kOk;
    }
    // A table rowset has no rows to read and reports the end at once.
    if (done_ || !table_.empty())
        return kOk;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        rowHeld_ = true;
        obtained = 1;
        return kOk;
    }
    // Set after a failure too, because stepping a finished statement again could start the query
    // over from its first row.
    done_ = true;
    return rc == SQLITE_DONE ? kOk : Fail(db_);
}

// Converts one column of the current row to the binding's type. Length and status are written
// last, for every outcome; a NULL column leaves the value bytes untouched and gives length 0.
void Rowset::FillBinding(const Binding& b, uint8_t* buffer) {
    const int col = b.ordinal - 1;
    uint32_t length = 0;
    uint32_t status = kStatusOk;
    uint8_t* value = buffer + b.valueOffset;
    if (sqlite3_column_type(statement_, col) == SQLITE_NULL) {
        status = kStatusIsNull;
    } else {
        switch (b.type) {
        case kTypeI1:
            Put(buffer, b.valueOffset, static_cast<int8_t>(sqlite3_column_int64(statement_, col)));
            length = 1;
            break;
        case kTypeUI1:
            Put(buffer, b.valueOffset, static_cast<uint8_t>(sqlite3_column_int64(statement_, col)));
            length = 1;
            break;
        case kTypeI2:
            Put(buffer, b.valueOffset, static_cast<int16_t>(sqlite3_column_int64(statement_, col)));
            length = 2;
            break;
        case kTypeUI2:
            Put(buffer, b.valueOffset, static_cast<uint16_t>(sqlite3_column_int64(statement_, col)));
            length = 2;
            break;
        case kTypeBool:
            // True is -1, all bits set, as the platform's 16-bit boolean has it.
            Put(buffer, b.valueOffset, static_cast<int16_t>(sqlite3_column_int64(statement_, col) != 0 ? -1 : 0));
            length = 2;
            break;
        case kTypeI4:
            Put(buffer, b.valueOffset, static_cast<int32_t>(sqlite3_column_int64(statement_, col)));
            length = 4;
            break;
        case kTypeUI4:
            Put(buffer, b.valueOffset, static_cast<uint32_t>(sqlite3_column_int64(statement_, col)));
            length = 4;
            break;
        case kTypeR4:
            Put(buffer, b.valueOffset, static_cast<float>(sqlite3_column_double(statement_, col)));
            length = 4;
            break;
        case kTypeR8:
            Put(buffer, b.valueOffset, sqlite3_column_double(statement_, col));
            length = 8;
            break;
        case kTypeWStr: {
            // The text is fetched before its size, the order SQLite advises, so that asking for
            // the size does not convert the value and invalidate the pointer.
            const void* text = sqlite3_column_text16(statement_, col);
            const size_t units = static_cast<size_t>(sqlite3_column_bytes16(statement_, col)) / 2;
            // One unit is kept back for the terminator. With maxLength 10 there is room for 10 / 2
            // - 1 = 4 units, so "abcdef" becomes "abcd" with the terminator at byte 8, and the
            // length given is 8, without the terminator.
            const size_t n = std::min<size_t>(units, b.maxLength / 2 - 1);
            if (n != 0)
                std::memcpy(value, text, n * 2);
            Put(buffer, b.valueOffset + static_cast<uint32_t>(n * 2), char16_t{0});
            length = static_cast<uint32_t>(n * 2);
            break;
        }
        case kTypeBytes: {
            const void* bytes = sqlite3_column_blob(statement_, col);
            const size_t n = std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(statement_, col)), b.maxLength);
            if (n != 0)
                std::memcpy(value, bytes, n);
            length = static_cast<uint32_t>(n);
            break;
        }
        case kTypeIUnknown: {
            std::string bytes;
            // Long text goes out as UTF-16 bytes and other values as their stored bytes.
            // TakeValues makes the same choice by column type when it reads a stream back, so the
            // two must be changed together.
            if (columns_[static_cast<size_t>(col)].type == kTypeWStr) {
                const char* text = static_cast<const char*>(sqlite3_column_text16(statement_, col));
                bytes.assign(text, static_cast<size_t>(sqlite3_column_bytes16(statement_, col)));
            } else {
                const char* blob = static_cast<const char*>(sqlite3_column_blob(statement_, col));
                bytes.assign(blob != nullptr ? blob : "", static_cast<size_t>(sqlite3_column_bytes(statement_, col)));
            }
            length = static_cast<uint32_t>(bytes.size());
            // The new stream starts with one reference, and that one passes to the reader; the
            // rowset keeps no pointer to it.
            Put<SequentialStream*>(buffer, b.valueOffset, new MemoryStream(std::move(bytes)));
            break;
        }
        case kTypeDbDate:
        case kTypeDbTime:
        case kTypeDbTimestamp: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, col));
            const std::string_view view(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement_, col)));
            bool ok = false;
            if (b.type == kTypeDbDate) {
                DbDate date{};
                ok = ParseDate(view, date);
                Put(buffer, b.valueOffset, date);
                length = 6;
            } else if (b.type == kTypeDbTime) {
                DbTime time{};
                ok = ParseTime(view, time);
                Put(buffer, b.valueOffset, time);
                length = 6;
            } else {
                DbTimestamp timestamp{};
                ok = ParseTimestamp(view, timestamp);
                Put(buffer, b.valueOffset, timestamp);
                length = 16;
            }
            // The structure is already in the buffer when parsing has failed, so a reader must go
            // by the status and not by the value bytes.
            if (!ok) {
                status = kStatusIsNull;
                length = 0;
            }
            break;
        }
        default:
            status = kStatusIsNull;
            break;
        }
    }
    Put(buffer, b.lengthOffset, length);
    Put(buffer, b.statusOffset, status);
}

Result Rowset::GetData(int accessor, uint8_t* buffer) {
    // rowHeld_ keeps the column calls away from a statement that has no row handed out, as before
    // the first GetNextRows or after ReleaseRows.
    if (accessor < 1 || accessor > static_cast<int>(accessors_.size()) || !rowHeld_ || buffer == nullptr)
        return kInvalidArgument;
    for (const Binding& b : accessors_[static_cast<size_t>(accessor - 1)].bindings)
        FillBinding(b, buffer);
    return kOk;
}

// Moves values of one kind from the buffer into pending_: InsertRow asks for the plain ones and
// SetData for the streams, and each passes over the bindings of the other.
Result Rowset::TakeValues(int accessor, const uint8_t* buffer, bool longValues) {
    if (accessor < 1 || accessor > static_cast<int>(accessors_.size()) || buffer == nullptr || table_.empty())
        return kInvalidArgument;
    for (const Binding& b : accessors_[static_cast<size_t>(accessor - 1)].bindings) {
        if ((b.type == kTypeIUnknown) != longValues)
            continue;
        const uint32_t status = Get<uint32_t>(buffer, b.statusOffset);
        // An ignored column stays out of pending_ and so out of the INSERT, which leaves it to the
        // table's default. A NULL status differs: it stores an explicit NULL.
        if (status == kStatusIgnore)
            continue;
        const uint32_t length = Get<uint32_t>(buffer, b.lengthOffset);
        Value value;
        if (status != kStatusOk) {
            // For NULL the value stays monostate, which Update binds as NULL; a status other than
            // these is refused.
            if (status != kStatusIsNull)
                return kInvalidArgument;
        } else {
            switch (b.type) {
            case kTypeI1:
                value = static_cast<int64_t>(Get<int8_t>(buffer, b.valueOffset));
                break;
            case kTypeUI1:
                value = static_cast<int64_t>(Get<uint8_t>(buffer, b.valueOffset));
                break;
            case kTypeI2:
                value = static_cast<int64_t>(Get<int16_t>(buffer, b.valueOffset));
                break;
            case kTypeUI2:
                value = static_cast<int64_t>(Get<uint16_t>(buffer, b.valueOffset));
                break;
            case kTypeBool:
                // Any non-zero boolean, -1 included, is stored as 1, and FillBinding turns it back
                // into -1.
                value = static_cast<int64_t>(Get<int16_t>(buffer, b.valueOffset) != 0 ? 1 : 0);
                break;
            case kTypeI4:
                value = static_cast<int64_t>(Get<int32_t>(buffer, b.valueOffset));
                break;
            case kTypeUI4:
                value = static_cast<int64_t>(Get<uint32_t>(buffer, b.valueOffset));
                break;
            case kTypeR4:
                value = static_cast<double>(Get<float>(buffer, b.valueOffset));
                break;
            case kTypeR8:
                value = Get<double>(buffer, b.valueOffset);
                break;
            case kTypeWStr: {
                // The caller's length is capped so that the copy stays inside the binding, less
                // the terminator: length 40 with maxLength 10 gives 8 / 2 = 4 units.
                // CreateAccessor has made sure that maxLength is at least 2, so the subtraction
                // cannot wrap.
                const size_t units = std::min<size_t>(length, b.maxLength - 2) / 2;
                std::u16string text(units, u'\0');
                std::memcpy(text.data(), buffer + b.valueOffset, units * 2);
                value = std::move(text);
                break;
            }
            case kTypeBytes:
                value = std::string(reinterpret_cast<const char*>(buffer + b.valueOffset), std::min(length, b.maxLength));
                break;
            case kTypeDbDate: {
                // Dates and times are stored as text. Widening char by char is enough because ISO
                // texts are plain ASCII.
                const std::string text = FormatDate(Get<DbDate>(buffer, b.valueOffset));
                value = std::u16string(text.begin(), text.end());
                break;
            }
            case kTypeDbTime: {
                const std::string text = FormatTime(Get<DbTime>(buffer, b.valueOffset));
                value = std::u16string(text.begin(), text.end());
                break;
            }
            case kTypeDbTimestamp: {
                const std::string text = FormatTimestamp(Get<DbTimestamp>(buffer, b.valueOffset));
                value = std::u16string(text.begin(), text.end());
                break;
            }
            case kTypeIUnknown: {
                SequentialStream* stream = Get<SequentialStream*>(buffer, b.valueOffset);
                if (stream == nullptr)
                    return kInvalidPointer;
                std::string bytes;
                const bool read = ReadWholeStream(*stream, bytes);
                // The reference is given up whether or not the read worked, and before the result
                // is looked at.
                stream->Release();
                if (!read)
                    return kFail;
                if (columns_[static_cast<size_t>(b.ordinal - 1)].type == kTypeWStr) {
                    // Two bytes make one UTF-16 unit, so a stream of 6 bytes becomes 3 units.
                    std::u16string text(bytes.size() / 2, u'\0');
                    std::memcpy(text.data(), bytes.data(), text.size() * 2);
                    value = std::move(text);
                } else {
                    value = std::move(bytes);
                }
                break;
            }
            default:
                return kInvalidArgument;
            }
        }
        bool replaced = false;
        // A column set twice keeps its last value and its first place, so that the INSERT names it
        // once.
        for (auto& [ordinal, old] : pending_)
            if (ordinal == b.ordinal) {
                old = value;
                replaced = true;
            }
        if (!replaced)
            pending_.emplace_back(b.ordinal, std::move(value));
    }
    return kOk;
}

Result Rowset::InsertRow(int accessor, const uint8_t* buffer) {
    // Values of an earlier row that was never written are dropped here, and SetData and Update
    // stay refused unless this call succeeds.
    pending_.clear();
    inserting_ = false;
    const Result result = TakeValues(accessor, buffer, false);
    inserting_ = !Failed(result);
    return result;
}

Result Rowset::SetData(int accessor, const uint8_t* buffer) {
    if (!inserting_)
        return kInvalidArgument;
    return TakeValues(accessor, buffer, true);
}

Result Rowset::Update(int64_t& key) {
    key = 0;
    if (!inserting_)
        return kInvalidArgument;
    // Cleared before any work is done, so one InsertRow allows one Update, even when that fails.
    inserting_ = false;
    std::string sql = "INSERT INTO " + QuoteName(table_);
    // SQLite takes no empty column list, so a row without values needs this form.
    if (pending_.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string names, marks;
        // Names and marks are built in the order of pending_, and the binding loop below walks it
        // in the same order; that is what ties each value to its column. Two pending columns give
        // two quoted names and VALUES(?, ?).
        for (const auto& [ordinal, value] : pending_) {
            (void)value;
            names += (names.empty() ? "" : ", ") + QuoteName(columns_[static_cast<size_t>(ordinal - 1)].name);
            marks += marks.empty() ? "?" : ", ?";
        }
        sql += "(" + names + ") VALUES(" + marks + ")";
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &insert, nullptr) != SQLITE_OK) {
        pending_.clear();
        return Fail(db_);
    }
    int index = 1;
    int rc = SQLITE_OK;
    for (const auto& [ordinal, value] : pending_) {
        (void)ordinal;
        if (const auto* i = std::get_if<int64_t>(&value))
            rc = sqlite3_bind_int64(insert, index, *i);
        else if (const auto* d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(insert, index, *d);
        else if (const auto* t = std::get_if<std::u16string>(&value))
            rc = sqlite3_bind_text16(insert, index, t->data(), static_cast<int>(t->size() * 2), SQLITE_TRANSIENT);
        else if (const auto* bytes = std::get_if<std::string>(&value))
            rc = sqlite3_bind_blob(insert, index, bytes->data(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(insert, index);
        if (rc != SQLITE_OK)
            break;
        ++index;
    }
    // SQLITE_TRANSIENT made SQLite copy the texts and blobs, so the values can go before the step.
    pending_.clear();
    if (rc == SQLITE_OK)
        rc = sqlite3_step(insert);
    // A failed bind skips the step and ends here as well, since its code is not SQLITE_DONE. The
    // message is taken before the statement is finalized, while it still belongs to this failure.
    const Result result = rc == SQLITE_DONE ? kOk : Fail(db_);
    if (!Failed(result))
        key = sqlite3_last_insert_rowid(db_);
    sqlite3_finalize(insert);
    return result;
}

} // namespace sqlce
