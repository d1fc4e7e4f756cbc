/*
 * Keeps the positions and line offsets of a CSV file's records in points_ while their other fields
 * stay in the file. Open reads the optional coordinate system and the header into columns_, then
 * hands the stream to the derived class's LoadRecords. New points are appended in place by
 * AppendPoint; a deleted record, changed attributes or a new coordinate system on an open file go
 * through Rewrite, which builds a working copy and renames it over the file. Public calls take
 * lock_ and call one another while holding it, so the lock must be one that its owner can take
 * again.
 */
#include "app/storage/csv/csv_storage.h"

#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

// Minimum x and y, then maximum x and y, turned inside out so that the first point sets all four:
// after (5, 7) the extent is 5, 7, 5, 7.
constexpr double kEmptyExtent[4] = {1e10, 1e10, -1e10, -1e10};

} // namespace

CsvStorage::CsvStorage(const std::wstring& path) : path_(path) {
    const size_t slash = path.rfind(L'\\');
    const size_t dot = path.rfind(L'.');
    // The dot has to lie behind the slash, or a dot in a folder name would be taken for the
    // extension. "\Jobs\site.csv" gives the title "site" and the working copy "\Jobs\site.tmp".
    title_ = slash != std::wstring::npos && dot != std::wstring::npos && dot > slash
                 ? path.substr(slash + 1, dot - slash - 1)
                 : path;
    workingPath_ = path.size() >= 3 ? path.substr(0, path.size() - 3) + L"tmp" : path + L".tmp";
}

CsvStorage::~CsvStorage() = default;

int CsvStorage::Create(int, int) {
    CriticalSection::Lock lock(lock_);
    file_.Close();
    // Opening with "a+" keeps what a file holds, so an old one is removed first.
    files::DeleteFile(path_);
    points_.clear();
    columns_.clear();
    fieldCount_ = 0;
    if (!file_.Open(path_, "a+"))
        return 0;
    if (!coordinateSystem_.empty() && (!file_.Write(coordinateSystem_) || !file_.Flush())) {
        file_.Close();
        files::DeleteFile(path_);
        return 0;
    }
    return 1;
}

int CsvStorage::Open() {
    CriticalSection::Lock lock(lock_);
    if (file_.IsOpen())
        return 0;
    // Opening with "a+" would create a missing file, so a read-only probe finds out first whether
    // there is one.
    CsvFile probe;
    if (!probe.Open(path_, "r")) {
        // A rewrite was cut off after the file was removed and before the working copy took its
        // name: the working copy holds every record.
        if (!files::FileExists(workingPath_) || !ReplaceWithWorkingCopy() || !probe.Open(path_, "r"))
            return 0;
    }
    probe.Close();
    // A job on a read-only medium or in a read-only folder is still shown; its stores are refused.
    if (!file_.Open(path_, "a+") && !file_.Open(path_, "r"))
        return 0;
    points_.clear();
    columns_.clear();
    fieldCount_ = 0;
    coordinateSystem_.clear();
    std::copy(kEmptyExtent, kEmptyExtent + 4, extent_);
    std::string line;
    int64_t offset = 0;
    bool ended = false;
    file_.Seek(0);
    if (file_.ReadLine(line, offset, &ended)) {
        // Line 1 is the coordinate system only when it looks like WKT: a storage made without one
        // starts with its header.
        if (line.find('[') != std::string::npos) {
            // Leaves room for the line feed put back below: 2046 characters and the line feed make
            // the limit of 2047.
            coordinateSystem_ = CsvFile::Decode(line, kMaxCoordinateSystem - (ended ? 1 : 0));
            if (ended)
                coordinateSystem_ += L'\n';
            if (!file_.ReadLine(line, offset, &ended))
                line.clear();
        }
        const std::wstring header = CsvFile::Decode(line, kMaxLine);
        size_t start = 0;
        // For "A,B" the turns take "A" at start 0 and "B" at start 2, where the missing comma
        // becomes the length 3; start 4 then ends the loop. An empty header makes one turn whose
        // empty name is ignored.
        while (start <= header.size()) {
            const size_t comma = std::min(header.find(L',', start), header.size());
            RegisterColumn(header.substr(start, comma - start));
            start = comma + 1;
        }
    }
    if (!LoadRecords()) {
        file_.Close();
        points_.clear();
        return 0;
    }
    return 1;
}

void CsvStorage::GetExtent(double extent[4]) {
    CriticalSection::Lock lock(lock_);
    std::copy(extent_, extent_ + 4, extent);
}

int CsvStorage::GetFeatureCount() {
    CriticalSection::Lock lock(lock_);
    return static_cast<int>(points_.size());
}

int CsvStorage::GetPoint(int feature, MapPoint& point) {
    CriticalSection::Lock lock(lock_);
    // Refused during a rewrite, when points_ is only partly rebuilt.
    if (busy_ || feature < 0 || feature >= static_cast<int>(points_.size()))
        return 0;
    point = points_[feature].point;
    return 1;
}

int CsvStorage::SetPoint(int feature, const MapPoint& point) {
    CriticalSection::Lock lock(lock_);
    if (feature < 0 || feature >= static_cast<int>(points_.size()))
        return 0;
    points_[feature].point = point;
    return 1;
}

int CsvStorage::DeleteFeature(int feature) {
    return Rewrite(feature, nullptr, true);
}

int CsvStorage::WriteAttributes(int feature, const AttributeValue* values) {
    return Rewrite(feature, values, false);
}

int CsvStorage::GetFieldCount() {
    CriticalSection::Lock lock(lock_);
    return fieldCount_;
}

wchar_t* CsvStorage::GetFieldName(int field, wchar_t* buffer, int length) {
    CriticalSection::Lock lock(lock_);
    if (buffer == nullptr || length <= 0)
        return buffer;
    buffer[0] = L'\0';
    // The column that feeds attribute field k: the k-th header column as long as the attribute
    // columns come first, as in every file we write, and still the right one in a file that puts
    // X, Y and Z in front (as GDAL does).
    for (const CsvFieldDescriptor& column : columns_) {
        if (column.kind == CsvFieldDescriptor::Attribute && column.fieldIndex == field) {
            const size_t n = std::min(column.name.size(), static_cast<size_t>(length - 1));
            std::wmemcpy(buffer, column.name.c_str(), n);
            buffer[n] = L'\0';
            break;
        }
    }
    return buffer;
}

int CsvStorage::AddField(int, const wchar_t* name, int, int) {
    CriticalSection::Lock lock(lock_);
    // A title can only be appended while the header is the last line, that is, before the first
    // record.
    if (!points_.empty() || !file_.IsOpen() || file_.IsReadOnly())
        return 0;
    // The first title starts on the line behind the coordinate system.
    if (!(columns_.empty() ? file_.EnsureLineFeed() : file_.Write(L",")))
        return 0;
    std::wstring title = name != nullptr ? name : L"";
    std::replace_if(
        title.begin(), title.end(), [](wchar_t c) { return c == L',' || c == L'\r' || c == L'\n'; }, L' ');
    if (!title.empty() && !file_.Write(title))
        return 0;
    if (!file_.Flush())
        return 0;
    RegisterColumn(title);
    return 1;
}

std::wstring CsvStorage::GetCoordinateSystem() {
    CriticalSection::Lock lock(lock_);
    return coordinateSystem_;
}

int CsvStorage::SetCoordinateSystem(const std::wstring& wkt) {
    CriticalSection::Lock lock(lock_);
    if (file_.IsReadOnly())
        return 0;
    const std::wstring old = coordinateSystem_;
    coordinateSystem_ = wkt.substr(0, kMaxCoordinateSystem);
    if (!file_.IsOpen()) {
        CsvFile file;
        if (!file.Open(path_, "a+"))
            return 0;
        if (!coordinateSystem_.empty() && (!file.Write(coordinateSystem_) || !file.Flush())) {
            file.Close();
            files::DeleteFile(path_);
            return 0;
        }
        return 1;
    }
    // The count as index selects no record, so every one is copied and just the lines in front of
    // them change.
    if (!Rewrite(static_cast<int>(points_.size()), nullptr, false)) {
        coordinateSystem_ = old;
        return 0;
    }
    return 1;
}

// A title found in the schema takes that row and no attribute field; any other title gets the next
// field index. With X, Y and Z in the schema, "X,Y,Z,Name" gives Name index 0, not 3, because only
// attribute columns are counted.
void CsvStorage::RegisterColumn(const std::wstring& name) {
    if (name.empty())
        return;
    for (const CsvFieldDescriptor& row : GetSchema()) {
        if (row.name == name) {
            columns_.push_back(row);
            columns_.back().fieldIndex = -1;
            return;
        }
    }
    CsvFieldDescriptor column;
    column.name = name;
    column.fieldIndex = fieldCount_++;
    column.kind = CsvFieldDescriptor::Attribute;
    columns_.push_back(column);
}

bool CsvStorage::HasColumn(const std::wstring& name) const {
    return std::any_of(columns_.begin(), columns_.end(), [&](const CsvFieldDescriptor& c) { return c.name == name; });
}

void CsvStorage::AddRecord(const MapPoint& point, int64_t offset) {
    points_.push_back({point, offset});
    extent_[0] = std::min(extent_[0], point.x);
    extent_[2] = std::max(extent_[2], point.x);
    extent_[1] = std::min(extent_[1], point.y);
    extent_[3] = std::max(extent_[3], point.y);
}

std::wstring CsvStorage::FieldValue(const AttributeValue* values, int slot) {
    if (values == nullptr || slot < 0 || slot >= kAttributeSlots)
        return {};
    const wchar_t* text = values[slot].text;
    std::wstring value(text, std::find(text, text + kAttributeTextLength, L'\0'));
    std::replace_if(
        value.begin(), value.end(), [](wchar_t c) { return c == L',' || c == L'\r' || c == L'\n'; }, L' ');
    return value;
}

int CsvStorage::AppendPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data) {
    CriticalSection::Lock lock(lock_);
    if (!file_.IsOpen() || file_.IsReadOnly())
        return 0;
    // A refused append (a full disk) leaves the file and the columns as they were: a cut record
    // left behind would be read as a point that was never stored.
    const CsvFile::End end = file_.GetEnd();
    const std::vector<CsvFieldDescriptor> columns = columns_;
    const int fieldCount = fieldCount_;
    bool ok = true;
    // AddField refuses once there are points, so a column missing then fails the append.
    for (const CsvFieldDescriptor& row : GetSchema())
        if (ok && row.kind == CsvFieldDescriptor::Coordinate && !HasColumn(row.name))
            ok = AddField(kFieldNumeric, row.name.c_str(), 0, 0) != 0;
    // The line end goes first because the offset has to be that of the record itself: a file of 40
    // bytes without a final line feed grows to 42, and 42 is stored.
    const int64_t offset = ok && file_.EnsureLineFeed() ? file_.Size() : -1;
    if (offset < 0 || !AppendRecord(point, values, data) || !file_.Flush()) {
        file_.CutBack(end);
        columns_ = columns;
        fieldCount_ = fieldCount;
        return 0;
    }
    AddRecord(point, offset);
    return 1;
}

// Each line is read without its end and gets one in front where needed, so offsets may shift and
// are taken anew from file_. Points are pushed directly, not through AddRecord, so that a copy
// leaves the extent alone.
bool CsvStorage::CopyRecords(CsvFile& source, const std::vector<PointRecord>& records, size_t first, size_t end) {
    std::string line;
    for (size_t i = first; i < end; ++i) {
        if (!source.ReadLineAt(records[i].offset, line) || !file_.EnsureLineFeed())
            return false;
        const int64_t offset = file_.Size();
        if (offset < 0 || !file_.WriteBytes(line))
            return false;
        points_.push_back({records[i].point, offset});
    }
    return true;
}

bool CsvStorage::ReplaceWithWorkingCopy() {
    std::string from, to;
    return files::ToHostPath(workingPath_, from) && files::ToHostPath(path_, to) &&
           std::rename(from.c_str(), to.c_str()) == 0;
}

int CsvStorage::Rewrite(int feature, const AttributeValue* values, bool drop) {
    CriticalSection::Lock lock(lock_);
    if (feature < 0 || file_.IsReadOnly())
        return 0;
    if (!file_.IsOpen() || file_.Size() == 0)
        return 1;
    const int count = static_cast<int>(points_.size());
    const bool replaces = feature < count;
    MapPoint kept;
    AttributeValues scratch{};
    GpsData keptData;
    // Read before busy_ is set, since GetPoint refuses while it is, and before file_ leaves the
    // old file.
    if (replaces && (!GetPoint(feature, kept) || !ReadForRewrite(feature, scratch, &keptData)))
        return 0;

    busy_ = true;
    // The old offsets are needed for reading while points_ is refilled with the new ones, and for
    // going back if the rewrite fails.
    const std::vector<PointRecord> records = points_;
    file_.Close();
    // A leftover working copy would be appended to.
    files::DeleteFile(workingPath_);
    CsvFile source;
    bool ok = file_.Open(workingPath_, "a+") && source.Open(path_, "r");
    if (ok) {
        // Line 1 and the header: the current coordinate system replaces an old one.
        std::string line, header;
        int64_t offset = 0;
        bool ended = false;
        ok = source.Seek(0);
        if (ok && source.ReadLine(line, offset, &ended)) {
            header = line;
            if (line.find('[') != std::string::npos && !source.ReadLine(header, offset, &ended))
                header.clear();
        }
        if (ok && !coordinateSystem_.empty())
            ok = file_.Write(coordinateSystem_) && file_.EnsureLineFeed();
        ok = ok && file_.WriteBytes(header);
    }
    points_.clear();
    // With feature 2 of 5, records 0 and 1 are copied here, 2 is dropped or written from the kept
    // position and the new values, and 3 and 4 follow below, so the order of the features holds.
    ok = ok && CopyRecords(source, records, 0, std::min(static_cast<size_t>(feature), records.size()));
    if (ok && replaces && !drop)
        ok = AppendPoint(kept, values, &keptData) != 0;
    ok = ok && CopyRecords(source, records, std::min(static_cast<size_t>(feature) + 1, records.size()), records.size());
    // Synced before the rename, or a power cut could leave the file's name on a copy whose bytes
    // never reached the disk.
    ok = ok && file_.Flush(true);
    source.Close();
    file_.Close();
    // The working copy takes the file's name in one step, so the file is always whole: the old
    // one until the rename, the new one after it.
    ok = ok && ReplaceWithWorkingCopy();
    if (!ok) {
        files::DeleteFile(workingPath_);
        // The old file was only read, so its offsets are valid again.
        points_ = records;
    }
    file_.Open(path_, "a+");
    busy_ = false;
    return ok ? 1 : 0;
}
