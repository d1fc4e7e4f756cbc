// The changes an AXF storage writes: new points and lines with their attributes, attribute
// updates, and deletes with their change-tracking rows.
#include <cstring>

#include "app/storage/axf/axf_model.h"
#include "app/storage/axf/axf_storage.h"
#include "app/storage/axf/row_binder.h"
#include "app/storage/axf/sql_compact_error.h"
#include "platform/time/device_clock.h"

namespace SqlCompact {

namespace {

// The first two go into a feature's own row as its axf_status; kStatusDeleted goes only into the
// axf_deleted_rows entry that DeleteFeature writes.
constexpr int32_t kStatusAdded = 1;
constexpr int32_t kStatusChanged = 2;
constexpr int32_t kStatusDeleted = 128;

// The fields come from one clock reading, so they belong to the same moment. The last member, the
// fraction, is 0: times are kept to the second.
sqlce::DbTimestamp Now() {
    const devclock::SystemTime t = devclock::GetLocalTime();
    return {static_cast<int16_t>(t.year), t.month, t.day, t.hour, t.minute, t.second, 0};
}

// The length is bounded by the slot, so a text that fills it to the last character without a
// terminator is still read correctly.
std::wstring SlotText(const AttributeValue& value) {
    return std::wstring(value.text, wcsnlen(value.text, kAttributeTextLength));
}

// A date the storage writes: day and month set, a year from 1 to 9999 (the literal's four digits).
bool StorableDate(int day, int month, int year) {
    // A slot left as zeros is 0/0/0 and fails here, so callers can treat an untouched date as no
    // date.
    return day != 0 && month != 0 && year >= 1 && year <= 9999;
}

// Both limits belong to the range: with 0 to 100 the value 100 passes and 100.5 does not. A field
// without a range accepts any number here.
bool OutOfRange(const FieldInfo& field, double value) {
    return field.hasRange && (value < field.minimum || value > field.maximum);
}

} // namespace

// Reads the domain table in query order and compares descriptions in lower case, so "gravel" finds
// "Gravel". On success type tells the caller which result counts: text for kTypeWStr, number for
// the two integer types.
bool Storage::FindCode(const FieldInfo& field, const std::wstring& description, uint16_t& type, int32_t& number,
                       std::wstring& text) {
    Statement sql(L"select code, description from ?");
    sql.BindIdentifier(field.domain);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    // Columns 0 and 1 are both read below, so a result with fewer columns cannot be used.
    if (!query || query->GetRowBinder() == nullptr || query->GetRowBinder()->GetBindingCount() < 2)
        return false;
    RowBinder& domain = *query->GetRowBinder();
    type = domain.GetType(0);
    const std::wstring wanted = LowerText(description);
    while (query->Next() == 1) {
        std::wstring candidate;
        // A row without a code is passed over even when its description matches, and the search
        // goes on to the next row.
        if (domain.GetValue(0) == nullptr || !domain.GetText(1, candidate) || LowerText(candidate) != wanted)
            continue;
        // The first match decides. A code column of another type ends the search with false, as no
        // caller could write its code.
        if (type == sqlce::kTypeI2 || type == sqlce::kTypeI4)
            return domain.GetInt(0, number);
        if (type == sqlce::kTypeWStr)
            return domain.GetText(0, text);
        return false;
    }
    return false;
}

bool Storage::IsCode(const FieldInfo& field, double number) {
    // The cast drops the fraction: 2.5 becomes 2, differs from the number and is no code, without
    // a query.
    if (number != static_cast<double>(static_cast<int32_t>(number)))
        return false;
    Statement sql(L"select 1 from ? where code=?");
    sql.BindIdentifier(field.codes);
    sql.BindInt(static_cast<int32_t>(number));
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    // One row is enough. A query that could not be made counts as "no code", so the number is then
    // not stored.
    return query && query->Next() == 1;
}

bool Storage::StorableNumber(const FieldInfo& field, double number) {
    // The cheap range test comes first; the code table is queried only for a number within the
    // range of a field that has codes.
    return !OutOfRange(field, number) && (field.codes.empty() || IsCode(field, number));
}

// Tells beforehand what a new row would be refused for, writing nothing. It asks FindCode,
// StorableNumber and StorableDate just as FillNewRow does; a rule changed in one of the two must
// be changed in the other, or a form accepts what the insert refuses.
FieldRefusal Storage::RefusedField(const AttributeValue* values) {
    std::lock_guard lock(model_.DatabaseLock());
    if (values == nullptr)
        return {};
    // The slots run parallel to fields_: values must hold at least one for each field, in the same
    // order.
    for (size_t k = 0; k < fields_.size(); ++k) {
        const FieldInfo& field = fields_[k];
        const AttributeValue& value = values[k];
        FieldRefusal::Rule rule = FieldRefusal::kNone;
        if (!field.domain.empty()) {
            // A description that is none of the list's goes in as it stands, which the key refuses.
            const std::wstring description = SlotText(value);
            uint16_t type = 0;
            int32_t number = 0;
            std::wstring code;
            // An empty description is not looked up. It passes for an optional field and gives
            // kList for a required one.
            const bool listed = !description.empty() && FindCode(field, description, type, number, code);
            if (!listed && (field.required || !description.empty()))
                rule = FieldRefusal::kList;
        } else if (field.required) {
            // What FillNewRow leaves out becomes NULL, which a required column refuses.
            if (field.type == kFieldNumeric && !StorableNumber(field, value.number))
                rule = field.codes.empty() ? FieldRefusal::kRange : FieldRefusal::kList;
            else if (field.type == kFieldDate && !StorableDate(value.date[0], value.date[1], value.date[2]))
                rule = FieldRefusal::kRequired;
            else if (field.type == kFieldDateTime &&
                     !StorableDate(value.dateTime[0], value.dateTime[1], value.dateTime[2]))
                rule = FieldRefusal::kRequired;
        }
        // The first refused field in field order is reported, so a caller that corrects it has to
        // ask again to learn of the next one.
        if (rule != FieldRefusal::kNone)
            return {static_cast<int>(k), rule, field.minimum, field.maximum};
    }
    return {};
}

// Sets only the columns that have something to store; a column left out here gets its default or
// NULL from the database. With no values at all, only the geometry, status and time are inserted.
void Storage::FillNewRow(RowBinder& row, const AttributeValue* values) {
    if (values == nullptr)
        return;
    for (size_t k = 0; k < fields_.size(); ++k) {
        const FieldInfo& field = fields_[k];
        const AttributeValue& value = values[k];
        if (!field.domain.empty()) {
            const std::wstring description = SlotText(value);
            if (description.empty())
                continue;
            uint16_t type = 0;
            int32_t number = 0;
            std::wstring code;
            if (FindCode(field, description, type, number, code)) {
                if (type == sqlce::kTypeWStr)
                    row.SetText(field.name, code.c_str());
                else
                    row.SetInt(field.name, number);
                continue;
            }
        }
        // A domain field whose description has no code arrives here too and is written by its own
        // type, so a text field gets the description itself.
        switch (field.type) {
        case kFieldText:
            row.SetText(field.name, SlotText(value).c_str());
            break;
        case kFieldNumeric:
            // A number the column would refuse (beyond its range, no code of its domain, such as
            // the 0 of a field left as it was) is left out: the column's default or NULL is
            // stored, and the point with it.
            if (StorableNumber(field, value.number))
                row.SetNumber(field.name, value.number);
            break;
        case kFieldLogical:
            row.SetBool(field.name, value.logical != 0 ? 1 : 0);
            break;
        case kFieldDate:
            // The slot holds day, month, year and the column value starts with the year: {15, 6,
            // 2024} is passed on as 2024, 6, 15.
            if (StorableDate(value.date[0], value.date[1], value.date[2]))
                row.SetDate(field.name, {static_cast<int16_t>(value.date[2]), static_cast<uint16_t>(value.date[1]),
                                         static_cast<uint16_t>(value.date[0])});
            break;
        case kFieldDateTime: {
            const int* d = value.dateTime;
            if (StorableDate(d[0], d[1], d[2]))
                row.SetTimestamp(field.name, {static_cast<int16_t>(d[2]), static_cast<uint16_t>(d[1]),
                                              static_cast<uint16_t>(d[0]), static_cast<uint16_t>(d[3]),
                                              static_cast<uint16_t>(d[4]), static_cast<uint16_t>(d[5]), 0});
            break;
        }
        case kFieldTime:
            // Unlike a date, a time is stored without a check, because all zeros is midnight and a
            // valid value.
            row.SetTime(field.name, {static_cast<uint16_t>(value.time[2]), static_cast<uint16_t>(value.time[1]),
                                     static_cast<uint16_t>(value.time[0])});
            break;
        default:
            break;
        }
    }
}

// Completes a row whose geometry columns the caller has already set, then inserts it. rowid is to
// be used only when the result is 1.
int Storage::InsertFeature(RowBinder& row, Table& table, const AttributeValue* values, int64_t& rowid) {
    FillNewRow(row, values);
    row.SetInt(L"axf_status", kStatusAdded);
    row.SetTimestamp(L"axf_timestamp", Now());
    return table.Insert(&rowid);
}

// Takes the inserted row into features_ at the end, so the indexes callers already hold stay valid
// and the new feature's index is the former count.
void Storage::RegisterRow(int64_t rowid) {
    // The new row by the key the database gave it, not by a scan for an unlisted key: rows the
    // open skipped are unlisted too.
    Statement sql(L"select ?, objectid, axf_status from ? where rowid=?");
    sql.BindIdentifier(keyColumn_);
    sql.BindIdentifier(geometryTable_);
    sql.BindInt(static_cast<int32_t>(rowid));
    // What the entry holds if the row cannot be read back: the rowid as its key, objectid 0 and
    // the status just written. The feature is listed in either case, since its insert has
    // succeeded.
    FeatureRow feature;
    feature.key = static_cast<int32_t>(rowid);
    feature.status = kStatusAdded;
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    if (query && query->Next() == 1) {
        RowBinder& row = *query->GetRowBinder();
        row.GetInt(0, feature.key);
        // Once the row is read back its own status counts, not the assumed one.
        feature.status = 0;
        row.GetInt(1, feature.objectid);
        row.GetInt(2, feature.status);
    }
    features_.push_back(feature);
}

// The database comes first, memory after: a failed insert returns before RegisterRow and Widen, so
// the feature list and the extent keep matching the table.
int Storage::AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) {
    (void)data;
    std::lock_guard lock(model_.DatabaseLock());
    std::unique_ptr<Table> table = model_.OpenTable(geometryTable_);
    if (!table)
        return 0;
    RowBinder& row = *table->GetRowBinder();
    row.SetNumber(xColumn_, point.x);
    row.SetNumber(yColumn_, point.y);
    if (hasHeights_)
        row.SetNumber(zColumn_, point.z);
    int64_t rowid = 0;
    if (InsertFeature(row, *table, values, rowid) != 1)
        return 0;
    RegisterRow(rowid);
    // A point is a box without size, so its coordinates serve as both corners.
    Widen(point.x, point.y, point.x, point.y);
    return 1;
}

int Storage::AddLine(Line& line, const AttributeValue* values) {
    std::lock_guard lock(model_.DatabaseLock());
    std::unique_ptr<Table> table = model_.OpenTable(geometryTable_);
    if (!table)
        return 0;
    int size = 0;
    // The unique_ptr takes over the array Serialize returns and frees it on each way out; it must
    // outlive the insert, which uses the blob.
    std::unique_ptr<uint8_t[]> record(line.Serialize(size));
    if (!record || size <= 0)
        return 0;
    // The box is xmin, ymin, xmax, ymax, the order Widen takes too, while the columns are set x
    // first. A line from (1, 5) to (4, 2) has the box 1, 2, 4, 5, so _xmax gets box[2] = 4 and
    // _ymin gets box[1] = 2.
    double box[4];
    line.GetExtent(box);
    RowBinder& row = *table->GetRowBinder();
    row.SetBlob(geometryColumn_, record.get(), static_cast<uint32_t>(size));
    row.SetNumber(geometryColumn_ + L"_xmin", box[0]);
    row.SetNumber(geometryColumn_ + L"_xmax", box[2]);
    row.SetNumber(geometryColumn_ + L"_ymin", box[1]);
    row.SetNumber(geometryColumn_ + L"_ymax", box[3]);
    int64_t rowid = 0;
    if (InsertFeature(row, *table, values, rowid) != 1)
        return 0;
    RegisterRow(rowid);
    Widen(box[0], box[1], box[2], box[3]);
    return 1;
}

// A feature added here is simply deleted; one from elsewhere also leaves a row in
// axf_deleted_rows. The extent is not narrowed afterwards.
int Storage::DeleteFeature(int feature) {
    std::lock_guard lock(model_.DatabaseLock());
    if (feature < 0 || feature >= static_cast<int>(features_.size()))
        return 0;
    const FeatureRow row = features_[static_cast<size_t>(feature)];
    Statement remove(L"delete from ? where ?=?");
    remove.BindIdentifier(featureTable_);
    remove.BindIdentifier(keyColumn_);
    remove.BindInt(row.key);
    if (row.status == kStatusAdded) {
        if (model_.Execute(remove.GetSql()) != 1)
            return 0;
    } else {
        // The tracking row and the delete stand or fall together.
        if (model_.Execute(L"begin") != 1)
            return 0;
        bool done = false;
        if (std::unique_ptr<Table> deleted = model_.OpenTable(L"axf_deleted_rows")) {
            RowBinder& binder = *deleted->GetRowBinder();
            binder.SetText(L"table_name", featureTable_.c_str());
            binder.SetInt(L"objectid", row.objectid);
            binder.SetInt(L"status", kStatusDeleted);
            binder.SetTimestamp(L"timestamp", Now());
            done = deleted->Insert() == 1;
        }
        // The order matters: the delete runs only after the tracking row is in, the commit only
        // after the delete. The tracking table has been closed by then, at the end of the if
        // above.
        done = done && model_.Execute(remove.GetSql()) == 1 && model_.Execute(L"commit") == 1;
        if (!done) {
            // Also reached when the commit itself fails. The feature stays in features_, as it is
            // still in the table.
            model_.Execute(L"rollback");
            return 0;
        }
    }
    // Later features move down by one: after deleting index 3, the former 4 is 3. Indexes held
    // from before must be taken anew.
    features_.erase(features_.begin() + feature);
    return 1;
}

// Fills the two places of ", ?=?" with the column and its value. False means the caller must drop
// the clause, half bound by then, and the column keeps what it has.
bool Storage::ValueClause(const FieldInfo& field, const AttributeValue& value, Statement& clause) {
    clause.BindIdentifier(field.name);
    if (!field.domain.empty()) {
        const std::wstring description = SlotText(value);
        uint16_t type = 0;
        int32_t number = 0;
        std::wstring code;
        // Unlike in FillNewRow, a description without a code is not written by the field's type
        // but left out of the update.
        if (description.empty() || !FindCode(field, description, type, number, code))
            return false;
        if (type == sqlce::kTypeWStr)
            clause.BindText(code);
        else
            clause.BindInt(number);
        return true;
    }
    switch (field.type) {
    case kFieldText:
        clause.BindText(SlotText(value));
        return true;
    case kFieldNumeric:
        // A number that is not one of the column's codes would fail the whole update on the key.
        if (!StorableNumber(field, value.number))
            return false;
        clause.BindDouble(value.number);
        return true;
    case kFieldLogical:
        clause.BindBool(value.logical);
        return true;
    case kFieldDate:
        if (!StorableDate(value.date[0], value.date[1], value.date[2]))
            return false;
        clause.BindDate(static_cast<int16_t>(value.date[2]), static_cast<uint16_t>(value.date[1]),
                        static_cast<uint16_t>(value.date[0]));
        return true;
    case kFieldDateTime: {
        const int* d = value.dateTime;
        if (!StorableDate(d[0], d[1], d[2]))
            return false;
        clause.BindTimestamp(static_cast<int16_t>(d[2]), static_cast<uint16_t>(d[1]), static_cast<uint16_t>(d[0]),
                             static_cast<uint16_t>(d[3]), static_cast<uint16_t>(d[4]), static_cast<uint16_t>(d[5]));
        return true;
    }
    case kFieldTime:
        clause.BindTime(static_cast<uint16_t>(value.time[2]), static_cast<uint16_t>(value.time[1]),
                        static_cast<uint16_t>(value.time[0]));
        return true;
    default:
        return false;
    }
}

// Composes one update statement, so the attributes, status and time change together or not at all.
int Storage::WriteAttributes(int feature, const AttributeValue* values) {
    std::lock_guard lock(model_.DatabaseLock());
    if (feature < 0 || feature >= static_cast<int>(features_.size()))
        return 0;
    const FeatureRow& row = features_[static_cast<size_t>(feature)];
    const sqlce::DbTimestamp now = Now();
    Statement sql(L"update ? set axf_status=?, axf_timestamp=?");
    sql.BindIdentifier(featureTable_);
    // An added feature stays added however often it is edited. The status in features_ needs no
    // update: DeleteFeature asks only whether it is kStatusAdded, and that does not change here.
    sql.BindInt(row.status == kStatusAdded ? kStatusAdded : kStatusChanged);
    sql.BindTimestamp(now.year, now.month, now.day, now.hour, now.minute, now.second);
    // Without values the statement still runs and marks the row with its status and time.
    if (values != nullptr)
        for (size_t k = 0; k < fields_.size(); ++k) {
            // Each clause can start with a comma because the status and time always stand before
            // it; leaving one out does not disturb the rest.
            Statement clause(L", ?=?");
            if (ValueClause(fields_[k], values[k], clause))
                sql.Append(clause);
        }
    Statement where(L" where ?=?");
    where.BindIdentifier(keyColumn_);
    where.BindInt(row.key);
    sql.Append(where);
    return model_.Execute(sql.GetSql());
}

// field must be a valid index. The result is 1 for a field with a domain even if the query could
// not be made, and the list is then empty.
int Storage::GetDomainValues(int field, std::vector<std::wstring>& list) {
    std::lock_guard lock(model_.DatabaseLock());
    list.clear();
    const FieldInfo& info = fields_[static_cast<size_t>(field)];
    if (info.domain.empty())
        return 0;
    Statement sql(L"select description from ?");
    sql.BindIdentifier(info.domain);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    while (query && query->Next() == 1) {
        std::wstring description;
        if (query->GetRowBinder()->GetText(0, description))
            list.push_back(description);
    }
    return 1;
}

} // namespace SqlCompact
