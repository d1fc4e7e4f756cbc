/*
 * Presents one feature table as an indexed list of features whose shapes and attributes are read
 * on demand. Construction from a catalog row scans the table once, keeping a key, objectid and
 * status per feature and widening the extent, and prepares statements with one placeholder left
 * open. A read maps the index to a key, fills a copy of such a statement and runs it through the
 * model under the database lock. Coded fields take a detour through their domain table, so callers
 * see descriptions instead of codes.
 */
#include "app/storage/axf/axf_storage.h"

#include <cfloat>
#include <cstring>
#include <cwchar>

#include "app/map/vector_layer.h"
#include "app/storage/axf/axf_model.h"
#include "app/storage/axf/row_binder.h"
#include "app/storage/axf/sql_compact_error.h"
#include "app/storage/shape/poly_line.h"
#include "app/storage/shape/shape_line.h"
#include "platform/files/file_ops.h"

namespace SqlCompact {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// A table name as part of a file name: separators and the characters no file name holds become "_".
std::wstring FileNamePart(const std::wstring& name) {
    std::wstring out(name);
    for (wchar_t& c : out)
        if (IsSeparator(c) || std::wcschr(L"<>:\"|?*", c) != nullptr || c < 32)
            c = L'_';
    return out;
}

// Index of the first character after the last separator, or 0 without one: "\Jobs\a.axf" gives 6.
size_t NameStart(const std::wstring& path) {
    size_t nameStart = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            nameStart = i + 1;
    return nameStart;
}

} // namespace

// Cuts at the last dot, provided it lies in the file name: "\Jobs\north.v2.axf" with table Roads
// gives "\Jobs\north.v2_Roads.ext". In "\a.b\job" the dot at 2 lies before the name start at 5, so
// the whole path is the stem.
std::wstring Storage::SideFileName(const std::wstring& databasePath, const std::wstring& table) {
    const size_t dot = databasePath.rfind(L'.');
    const std::wstring stem =
        dot != std::wstring::npos && dot >= NameStart(databasePath) ? databasePath.substr(0, dot) : databasePath;
    return stem + L"_" + FileNamePart(table) + L".ext";
}

// For "\Jobs\north.v2.axf" and Roads this gives "\Jobs\north_Roads.ext", so it differs from
// SideFileName only when the file name holds more than one dot.
std::wstring Storage::EarlierSideFileName(const std::wstring& databasePath, const std::wstring& table) {
    // The first "." of the file name: a dot in a folder name is no extension.
    const size_t dot = databasePath.find(L'.', NameStart(databasePath));
    const std::wstring stem = dot != std::wstring::npos ? databasePath.substr(0, dot) : databasePath;
    return stem + L"_" + FileNamePart(table) + L".ext";
}

// Runs no query and leaves the side file name empty, which makes AdoptEarlierSideFiles return at
// once. The one table serves as both feature and geometry table.
Storage::Storage(const std::wstring& table, Model& model)
    : model_(model), featureTable_(table), geometryTable_(table), geometryColumn_(L"shape") {
    // The extent is held as xmin, ymin, xmax, ymax and starts inverted, so the first coordinate
    // replaces both ends. It stays inverted while nothing has been scanned.
    extent_[0] = extent_[1] = DBL_MAX;
    extent_[2] = extent_[3] = -DBL_MAX;
}

Storage::Storage(RowBinder& row, Model& model) : model_(model) {
    extent_[0] = extent_[1] = DBL_MAX;
    extent_[2] = extent_[3] = -DBL_MAX;
    std::lock_guard lock(model_.DatabaseLock());
    row.GetText(L"f_table_name", featureTable_);
    row.GetText(L"g_table_name", geometryTable_);
    row.GetText(L"f_geometry_column", geometryColumn_);
    // IsAttributeColumn searches this name unchanged inside lower-cased column names, so it must
    // be lower case itself.
    geometryColumn_ = LowerText(geometryColumn_);
    const std::wstring& g = geometryColumn_;
    xColumn_ = g + L"_x";
    yColumn_ = g + L"_y";
    zColumn_ = g + L"_z";
    // Identifiers fill the marks from left to right. Of the five marks here four are bound now,
    // and the last waits for the feature's key in GetPoint; the two statements below leave their
    // last mark open in the same way.
    getPoint_ = Statement(L"select ?, ? from ? where ?=?");
    for (const std::wstring* name : {&xColumn_, &yColumn_, &geometryTable_, &keyColumn_})
        getPoint_.BindIdentifier(*name);
    getPoint3D_ = Statement(L"select ?, ?, ? from ? where ?=?");
    for (const std::wstring* name : {&xColumn_, &yColumn_, &zColumn_, &geometryTable_, &keyColumn_})
        getPoint3D_.BindIdentifier(*name);
    getLine_ = Statement(L"select ? from ? where ?=?");
    for (const std::wstring* name : {&geometryColumn_, &geometryTable_, &keyColumn_})
        getLine_.BindIdentifier(*name);

    int32_t srid = 0;
    // Without a srid or a matching row the coordinate system stays empty, and Map::Open then tries
    // the next layer's.
    if (row.GetInt(L"srid", srid)) {
        Statement sql(L"select srtext from spatial_ref_sys where srid=?");
        sql.BindInt(srid);
        std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
        if (query && query->Next() == 1)
            query->GetRowBinder()->GetText(0, coordinateSystem_);
    }
    int32_t type = 0, dimension = 0;
    row.GetInt(L"geometry_type", type);
    row.GetInt(L"coord_dimension", dimension);
    kind_ = type == 1 ? kGeometryPoint : type == 3 ? kGeometryLine : type == 5 ? kGeometryArea : kGeometryNone;
    hasHeights_ = dimension == 3;
    // Geometry types other than 1, 3 and 5 end here: the layer exists but has no features, fields
    // or side file name.
    if (kind_ == kGeometryNone)
        return;
    if (kind_ == kGeometryPoint)
        ScanPoints();
    else
        ScanLines();
    // Fields come before the attribute query, which is composed from their names.
    fields_ = ReadFields(model_, featureTable_, geometryTable_, keyColumn_, geometryColumn_, kMaxFields);
    ComposeAttributeQuery();
    fileName_ = SideFileName(model_.GetPath(), featureTable_);
}

// The four tests are independent, not else-if, because a first point on the inverted extent must
// set minimum and maximum at once. Points (3, 7) and (5, 2) give 3, 2, 5, 7.
void Storage::Widen(double xmin, double ymin, double xmax, double ymax) {
    if (xmin < extent_[0])
        extent_[0] = xmin;
    if (ymin < extent_[1])
        extent_[1] = ymin;
    if (xmax > extent_[2])
        extent_[2] = xmax;
    if (ymax > extent_[3])
        extent_[3] = ymax;
}

void Storage::ScanPoints() {
    Statement sql(L"select ?, objectid, ?, ?, axf_status from ?");
    for (const std::wstring* name : {&keyColumn_, &xColumn_, &yColumn_, &featureTable_})
        sql.BindIdentifier(*name);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    while (query && query->Next() == 1) {
        RowBinder& row = *query->GetRowBinder();
        FeatureRow feature;
        // The key is the only way back to the row, so a row without one cannot become a feature.
        if (!row.GetInt(0, feature.key))
            continue;
        row.GetInt(1, feature.objectid);
        row.GetInt(4, feature.status);
        double x = 0, y = 0;
        // A point lacking either coordinate is left out. Feature indexes are therefore positions
        // in features_, not row numbers.
        if (row.GetNumber(2, x) && row.GetNumber(3, y)) {
            features_.push_back(feature);
            Widen(x, y, x, y);
        }
    }
}

void Storage::ScanLines() {
    // The box columns of the table's own geometry column, as AddLine writes them.
    const std::wstring box[4] = {geometryColumn_ + L"_xmin", geometryColumn_ + L"_xmax", geometryColumn_ + L"_ymin",
                                 geometryColumn_ + L"_ymax"};
    // Result columns are 0 key, 1 objectid, 2 to 5 the box, 6 status; the reads below depend on
    // this order.
    Statement sql(L"select ?, objectid, ?, ?, ?, ?, axf_status from ?");
    sql.BindIdentifier(keyColumn_);
    for (const std::wstring& name : box)
        sql.BindIdentifier(name);
    sql.BindIdentifier(featureTable_);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    while (query && query->Next() == 1) {
        RowBinder& row = *query->GetRowBinder();
        FeatureRow feature;
        if (!row.GetInt(0, feature.key))
            continue;
        row.GetInt(1, feature.objectid);
        row.GetInt(6, feature.status);
        // Each bound widens the extent only while it and all before it are present.
        double v[4];
        int present = 0;
        // The box arrives as xmin, xmax, ymin, ymax, while extent_ is ordered xmin, ymin, xmax,
        // ymax, so the switch pairs 0, 1, 2, 3 with 0, 2, 1, 3. A row with xmin 10, xmax 20 and a
        // NULL ymin stops at present == 2: it widens the x range but is not listed as a feature.
        while (present < 4 && row.GetNumber(2 + present, v[present])) {
            switch (present) {
            case 0:
                extent_[0] = std::min(extent_[0], v[0]);
                break;
            case 1:
                extent_[2] = std::max(extent_[2], v[1]);
                break;
            case 2:
                extent_[1] = std::min(extent_[1], v[2]);
                break;
            default:
                extent_[3] = std::max(extent_[3], v[3]);
                break;
            }
            ++present;
        }
        if (present == 4)
            features_.push_back(feature);
    }
}

// Result column k is fields_[k], an order ReadRow relies on. Each piece is bound before it is
// appended, so a name fills its own mark. Without fields the text would not be a valid select, but
// ReadAttributes returns before using it.
void Storage::ComposeAttributeQuery() {
    getAttrs_ = Statement(L"select ");
    for (size_t k = 0; k < fields_.size(); ++k) {
        Statement piece(k == 0 ? L" ?" : L", ?");
        piece.BindIdentifier(fields_[k].name);
        getAttrs_.Append(piece);
    }
    Statement from(L" from ?");
    from.BindIdentifier(featureTable_);
    getAttrs_.Append(from);
    getAttrs_.Append(Statement(L" where ?=?"));
    // Fills the first of the two marks left; the second stays open for the key.
    getAttrs_.BindIdentifier(keyColumn_);
}

void Storage::AdoptEarlierSideFiles() {
    if (fileName_.empty())
        return;
    const std::wstring earlier = EarlierSideFileName(model_.GetPath(), featureTable_);
    // With a single dot in the file name both rules give the same name and there is nothing to
    // adopt.
    if (earlier == fileName_)
        return;
    const std::pair<std::wstring, std::wstring> names[] = {
        {ReplaceExtension(earlier, L".drw"), ReplaceExtension(fileName_, L".drw")},
        {ReplaceExtension(earlier, L".mnd"), ReplaceExtension(fileName_, L".mnd")},
        {earlier + L".log", fileName_ + L".log"}};
    // A file already under the current name wins, so a later run does not overwrite newer content.
    // The earlier file is copied and stays in place.
    for (const auto& [from, to] : names)
        if (!files::FileExists(to) && files::FileExists(from))
            files::CopyFile(from, to, true);
}

int Storage::Create(int geometryKind, int hasZ) {
    (void)geometryKind, (void)hasZ;
    return 0;
}

void Storage::GetExtent(double extent[4]) {
    std::lock_guard lock(model_.DatabaseLock());
    // The size comes from the member, because the array parameter is really a pointer and its
    // sizeof would be a pointer's. The caller must provide room for four doubles.
    std::memcpy(extent, extent_, sizeof extent_);
}

int Storage::GetFeatureCount() {
    std::lock_guard lock(model_.DatabaseLock());
    return static_cast<int>(features_.size());
}

int Storage::GetPoint(int feature, MapPoint& point) {
    std::lock_guard lock(model_.DatabaseLock());
    if (feature < 0 || feature >= static_cast<int>(features_.size()))
        return 0;
    // Works on a copy, since BindInt fills the open mark; the member must keep it open for the
    // next feature.
    Statement sql = hasHeights_ ? getPoint3D_ : getPoint_;
    sql.BindInt(features_[static_cast<size_t>(feature)].key);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    if (!query || query->Next() != 1)
        return 0;
    RowBinder& row = *query->GetRowBinder();
    // Coordinates are read into locals first, so point is untouched on failure. In a table with
    // heights, a missing z fails the whole read.
    double x = 0, y = 0, z = 0;
    if (!row.GetNumber(0, x) || !row.GetNumber(1, y) || (hasHeights_ && !row.GetNumber(2, z)))
        return 0;
    point.x = x;
    point.y = y;
    point.z = z;
    return 1;
}

int Storage::SetPoint(int feature, const MapPoint& point) {
    (void)feature, (void)point;
    return 0;
}

int Storage::GetLine(int feature, Line& line) {
    std::lock_guard lock(model_.DatabaseLock());
    if (feature < 0 || feature >= static_cast<int>(features_.size()))
        return 0;
    Statement sql = getLine_;
    sql.BindInt(features_[static_cast<size_t>(feature)].key);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    if (!query || query->Next() != 1)
        return 0;
    std::vector<uint8_t> bytes;
    // A NULL or empty geometry gives 0 rather than an empty line.
    if (query->GetRowBinder()->ReadBlob(0, bytes) != 1 || bytes.empty())
        return 0;
    return line.Deserialize(bytes.data(), static_cast<int>(bytes.size()));
}

// The class follows the table's coordinate dimension, not a single feature. The caller owns the
// result.
std::unique_ptr<Line> Storage::NewLine() {
    if (hasHeights_)
        return std::make_unique<ShapeLine3D<CPolyLineZ>>(kind_, 1);
    return std::make_unique<ShapeLine<CPolyLine>>(kind_, 0);
}

wchar_t* Storage::GetFieldName(int field, wchar_t* buffer, int length) {
    // The C runtime's bounded copy: no terminator when the name fills the buffer.
    const std::wstring& name = fields_[static_cast<size_t>(field)].name;
    // The index is not checked, so callers pass 0 to the field count minus 1. A negative length
    // becomes 0, as the cast would otherwise turn it into a huge size; a shorter name is padded
    // with zeros up to length.
    std::wcsncpy(buffer, name.c_str(), static_cast<size_t>(length > 0 ? length : 0));
    return buffer;
}

int Storage::AddField(int type, const wchar_t* name, int width, int decimals) {
    (void)type, (void)name, (void)width, (void)decimals;
    return 0;
}

// Without a range both arguments keep what the caller put in them, so they must be initialised
// beforehand.
void Storage::GetFieldRange(int field, double& minimum, double& maximum) {
    const FieldInfo& info = fields_[static_cast<size_t>(field)];
    if (!info.hasRange)
        return;
    minimum = info.minimum;
    maximum = info.maximum;
}

// True means the slot is settled, false that ReadRow must go on with the raw column. With codes 1
// Oak and 2 Pine, a column holding 2 gives "Pine" and true, while 7 gives false. ReadRow then
// shows an unmatched text code as it is, but leaves the slot's text empty for an unmatched
// integer.
bool Storage::ReadCodedValue(const FieldInfo& field, RowBinder& row, int column, AttributeValue& slot) {
    Statement sql(L"select code, description from ?");
    sql.BindIdentifier(field.domain);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    if (!query || query->GetRowBinder() == nullptr || query->GetRowBinder()->GetBindingCount() == 0)
        return false;
    RowBinder& domain = *query->GetRowBinder();
    try {
        // Codes are compared as one type below, so column and domain must agree exactly; a 2-byte
        // column does not match a 4-byte code. An Error while asking for a type counts as a
        // mismatch.
        if (domain.GetType(0) != row.GetType(column))
            return false;
    } catch (const Error&) {
        return false;
    }
    const void* value = row.GetValue(column);
    // A NULL column is settled: the slot keeps the empty text ReadRow gave it.
    if (value == nullptr)
        return true;
    const uint16_t type = domain.GetType(0);
    int32_t number = 0;
    std::wstring text;
    if (type == sqlce::kTypeWStr)
        row.GetText(column, text);
    else
        row.GetInt(column, number);
    const std::wstring lowerText = LowerText(text);
    // The domain is walked from its start for each value read, and the first matching code wins
    // over later duplicates. Text codes match ignoring case.
    while (query->Next() == 1) {
        bool match = false;
        if (domain.GetValue(0) == nullptr)
            continue;
        if (type == sqlce::kTypeI2 || type == sqlce::kTypeI4) {
            int32_t code = 0;
            match = domain.GetInt(0, code) && code == number;
        } else if (type == sqlce::kTypeWStr) {
            std::wstring code;
            match = domain.GetText(0, code) && LowerText(code) == lowerText;
        }
        if (match) {
            std::wstring description;
            // A matching code without a description still returns true, leaving the text empty
            // instead of showing the code.
            if (domain.GetText(1, description))
                SetAttributeText(slot, description);
            return true;
        }
    }
    return false;
}

int Storage::ReadAttributes(int feature, AttributeValue* values, GpsData* data) {
    (void)data;
    std::lock_guard lock(model_.DatabaseLock());
    // Comes before the other checks, so a table without fields succeeds even with null values.
    // Otherwise values must hold one slot per field.
    if (fields_.empty())
        return 1;
    if (feature < 0 || feature >= static_cast<int>(features_.size()) || values == nullptr)
        return 0;
    Statement sql = getAttrs_;
    sql.BindInt(features_[static_cast<size_t>(feature)].key);
    std::unique_ptr<Query> query = model_.CreateQuery(sql.GetSql());
    if (!query || query->Next() != 1)
        return 0;
    RowBinder& row = *query->GetRowBinder();
    // An Error gives 0, but slots filled before it keep their new content.
    try {
        return ReadRow(row, values);
    } catch (const Error&) {
        return 0;
    }
}

int Storage::ReadRow(RowBinder& row, AttributeValue* values) {
    for (size_t k = 0; k < fields_.size(); ++k) {
        const FieldInfo& field = fields_[k];
        AttributeValue& slot = values[k];
        // Cleared first, so that a NULL column or an unhandled type leaves empty text rather than
        // that of the previous feature.
        std::memset(slot.text, 0, sizeof slot.text);
        const int column = static_cast<int>(k);
        if (!field.domain.empty() && ReadCodedValue(field, row, column, slot))
            continue;
        const void* value = row.GetValue(column);
        if (value == nullptr)
            continue;
        const uint16_t type = row.GetType(column);
        // Decided by the field's type, not the column's, so integer and float columns share one
        // path. A coded field with text descriptions does not come here.
        if (field.type == kFieldNumeric) {
            double number = 0;
            if (row.GetNumber(column, number))
                slot.number = number;
            continue;
        }
        switch (type) {
        case sqlce::kTypeDbDate: {
            sqlce::DbDate date;
            row.GetRecord(column, date);
            slot.date[0] = date.day;
            slot.date[1] = date.month;
            slot.date[2] = date.year;
            break;
        }
        case sqlce::kTypeDbTimestamp: {
            sqlce::DbTimestamp t;
            row.GetRecord(column, t);
            // Reordered to day first, then month, year, hour, minute and second; anything finer
            // than a second is not passed on.
            const int parts[6] = {t.day, t.month, t.year, t.hour, t.minute, t.second};
            std::memcpy(slot.dateTime, parts, sizeof parts);
            break;
        }
        case sqlce::kTypeDbTime: {
            // Inserts and updates write time columns, so reads give them back.
            sqlce::DbTime t;
            row.GetRecord(column, t);
            // Seconds come first: 14:30:05 is stored as 5, 30, 14.
            slot.time[0] = t.second;
            slot.time[1] = t.minute;
            slot.time[2] = t.hour;
            break;
        }
        case sqlce::kTypeBool: {
            int32_t yes = 0;
            row.GetInt(column, yes);
            slot.logical = yes != 0 ? 1 : 0;
            break;
        }
        case sqlce::kTypeWStr: {
            std::wstring text;
            row.GetText(column, text);
            SetAttributeText(slot, text);
            break;
        }
        case sqlce::kTypeBStr:
        case sqlce::kTypeStr:
            // These string types fail the whole read, although earlier slots are already filled;
            // types under default only leave their own slot empty.
            return 0;
        default:
            break;
        }
    }
    return 1;
}

} // namespace SqlCompact
