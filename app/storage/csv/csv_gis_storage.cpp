/*
 * Reads and writes plain CSV records by walking columns_, the header order that the base class has
 * built, so field k of a line belongs to columns_[k]. LoadRecords and ReadAttributes both split
 * lines with SplitRecord, the first for the coordinates at opening, the second for the texts when
 * a feature is asked for, found again by its byte offset. Writing runs from AddPoint through the
 * base class's AppendPoint back into AppendRecord.
 */
#include "app/storage/csv/csv_gis_storage.h"

#include <cstring>

CsvGisStorage::CsvGisStorage(const std::wstring& path) : CsvStorage(path) {}

int CsvGisStorage::AddField(int type, const wchar_t* name, int width, int decimals) {
    if (width > kAttributeTextLength)
        return 0;
    return CsvStorage::AddField(type, name, width, decimals);
}

// With three columns "a,b,c,d" gives "a", "b" and "c,d", because the last column never looks for a
// comma; "a,b" fails at the second column. The length limit is checked on undecoded bytes.
bool CsvGisStorage::SplitRecord(const std::string& line, std::vector<std::wstring>& fields) const {
    fields.clear();
    if (columns_.empty())
        return false;
    size_t start = 0;
    for (size_t k = 0; k < columns_.size(); ++k) {
        size_t end = line.size();
        if (k + 1 < columns_.size()) {
            end = line.find(',', start);
            if (end == std::string::npos)
                return false;
        }
        if (end - start > static_cast<size_t>(kAttributeTextLength))
            return false;
        fields.push_back(CsvFile::Decode(line.substr(start, end - start), kAttributeTextLength));
        start = end + 1;
    }
    return true;
}

bool CsvGisStorage::LoadRecords() {
    std::string line;
    std::vector<std::wstring> fields;
    int64_t offset = 0;
    while (file_.ReadLine(line, offset)) {
        if (!SplitRecord(line, fields))
            continue;
        MapPoint point;
        bool readable = true;
        // The reader stands left of && so that it runs for every coordinate column, even after one
        // has failed.
        for (size_t k = 0; k < columns_.size(); ++k)
            if (columns_[k].pointReader != nullptr)
                readable = columns_[k].pointReader(point, fields[k]) && readable;
        if (readable)
            AddRecord(point, offset);
    }
    // A layer without records may lack coordinate columns, since AppendPoint adds them with the
    // first point.
    if (!points_.empty())
        for (const CsvFieldDescriptor& row : CsvGisFieldSchema)
            if (!HasColumn(row.name))
                return false;
    return true;
}

int CsvGisStorage::AddPoint(const MapPoint& point, const AttributeValue* values, const GpsData*) {
    return AppendPoint(point, values, nullptr);
}

bool CsvGisStorage::AppendRecord(const MapPoint& point, const AttributeValue* values, const GpsData*) {
    std::wstring record;
    for (size_t k = 0; k < columns_.size(); ++k) {
        if (k > 0)
            record += L',';
        const CsvFieldDescriptor& column = columns_[k];
        if (column.kind == CsvFieldDescriptor::Attribute)
            record += FieldValue(values, column.fieldIndex);
        else if (column.pointFormatter != nullptr)
            record += column.pointFormatter(point);
    }
    return file_.Write(record);
}

int CsvGisStorage::ReadAttributes(int feature, AttributeValue* values, GpsData*) {
    CriticalSection::Lock lock(lock_);
    // Cleared before the checks, so a failed call leaves zeroed values and no texts of an earlier
    // feature.
    if (values != nullptr)
        std::memset(static_cast<void*>(values), 0, sizeof(AttributeValue) * kAttributeSlots);
    if (busy_ || feature < 0 || feature >= static_cast<int>(points_.size()))
        return 0;
    std::string line;
    std::vector<std::wstring> fields;
    if (!file_.ReadLineAt(points_[feature].offset, line) || !SplitRecord(line, fields))
        return 0;
    if (values != nullptr)
        for (size_t k = 0; k < columns_.size(); ++k)
            if (columns_[k].kind == CsvFieldDescriptor::Attribute && columns_[k].fieldIndex < kAttributeSlots)
                SetAttributeText(values[columns_[k].fieldIndex], fields[k]);
    return 1;
}

bool CsvGisStorage::ReadForRewrite(int, AttributeValue*, GpsData*) {
    return true; // the record is written again from the new values alone
}
