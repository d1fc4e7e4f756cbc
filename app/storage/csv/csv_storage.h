// The point storages kept in comma-separated text files. CsvStorage holds what the survey and the
// GIS kinds share: the file and its working copy, the header of column titles, the in-memory list
// of points with the byte offset of each record, the extent, the coordinate system and the rewrite
// of the file through its working copy.
//
// File: ANSI text with CR LF (see CsvFile). Line 1 is the coordinate system as WKT when it holds a
// "[" (kept as read, its line end included), otherwise it is already the header; then the header,
// the column titles separated by ","; then one record per line, its fields in header order,
// without quoting. A line end is written in front of each appended record, so the last record of
// a file that was only appended to has none. A comma, CR or LF in a value is written as a blank,
// since the format has no quoting: one would shift every later column of its record.
//
// Every operation takes the storage's lock, so the position thread may append while the user
// interface reads, and a rewrite holds it throughout: a point appended in the middle of a rewrite
// would land in the file that the working copy is about to replace.
#pragma once

#include "app/map/vector_storage.h"
#include "app/receiver/win_thread.h"
#include "app/storage/csv/csv_field_schema.h"
#include "app/storage/csv/csv_file.h"

#include <atomic>
#include <string>
#include <vector>

// The base of the CSV kinds; it adds nothing of its own.
class CsvDummy : public VectorStorage {};

class CsvStorage : public CsvDummy {
public:
    static constexpr int kMaxLine = 2047;             // characters of a line with its line end
    static constexpr int kMaxCoordinateSystem = 2047; // characters of the WKT

    explicit CsvStorage(const std::wstring& path);
    ~CsvStorage() override;

    const std::wstring& GetFileName() override { return path_; }
    int Create(int geometryKind, int hasZ) override;
    int Open() override;
    int Commit() override { return 1; } // every change is in the file already
    int GetGeometryType() override { return kGeometryPoint; }
    int HasZ() override { return 1; }
    void GetExtent(double extent[4]) override;
    int GetFeatureCount() override;
    int GetPoint(int feature, MapPoint& point) override;
    // Moves the point in memory only; a later rewrite of that record writes the new position.
    int SetPoint(int feature, const MapPoint& point) override;
    int GetLine(int, Line&) override { return 0; } // points only
    int DeleteFeature(int feature) override;
    std::unique_ptr<Line> NewLine() override { return nullptr; }
    int AddLine(Line&, const AttributeValue*) override { return 0; }
    int GetFieldCount() override;
    int GetFieldType(int) override { return kFieldText; }
    // The title of the header column that feeds attribute field k.
    wchar_t* GetFieldName(int field, wchar_t* buffer, int length) override;
    int AddField(int type, const wchar_t* name, int width, int decimals) override;
    int GetFieldWidth(int) override { return kAttributeTextLength; }
    void GetFieldRange(int, double&, double&) override {}
    int GetFieldDecimals(int) override { return 0; }
    int WriteAttributes(int feature, const AttributeValue* values) override;

    // The file name between the last backslash and the last "."; the whole path without either.
    const std::wstring& GetTitle() const { return title_; }
    // The WKT as stored (as read from line 1, with its line end); empty without one.
    std::wstring GetCoordinateSystem();
    // Replaces the coordinate system: written alone to a file not yet open (Create writes it
    // again), rewritten into line 1 of an open one. On failure the old one stays.
    int SetCoordinateSystem(const std::wstring& wkt);

    const std::wstring& GetWorkingCopyPath() const { return workingPath_; }

protected:
    struct PointRecord {
        MapPoint point;
        int64_t offset = -1; // byte offset of the record's line in the file
    };

    // The class's fixed columns.
    virtual const std::vector<CsvFieldDescriptor>& GetSchema() const = 0;
    // Reads the records from the file's read position (behind the header) into the points; false
    // when the columns do not make a file of the class's kind, which Open then refuses.
    virtual bool LoadRecords() = 0;
    // Writes a record of the point to the end of the file; `data` only for the survey kind. The
    // caller holds the lock, has checked the file and flushes.
    virtual bool AppendRecord(const MapPoint& point, const AttributeValue* values, const GpsData* data) = 0;
    // Reads record i's values for a rewrite that keeps it.
    virtual bool ReadForRewrite(int feature, AttributeValue* values, GpsData* data) = 0;

    // Appends a point record: the missing coordinate columns first (only possible while there
    // are no records), then the line end and the record; flushed, so a crash loses no point.
    int AppendPoint(const MapPoint& point, const AttributeValue* values, const GpsData* data);
    // Rewrites the file through the working copy: record `feature` dropped or written again with
    // `values` (when below the count), every other record copied unchanged.
    int Rewrite(int feature, const AttributeValue* values, bool drop);

    bool HasColumn(const std::wstring& name) const;
    void AddRecord(const MapPoint& point, int64_t offset);
    // A value as it may stand in a field: commas and line breaks blanked.
    static std::wstring FieldValue(const AttributeValue* values, int slot);

    CriticalSection lock_;
    std::atomic<bool> busy_{false};
    CsvFile file_;
    std::wstring path_;
    std::wstring title_;
    std::wstring workingPath_;
    double extent_[4] = {1e10, 1e10, -1e10, -1e10};
    int fieldCount_ = 0;
    std::wstring coordinateSystem_;
    std::vector<PointRecord> points_;
    std::vector<CsvFieldDescriptor> columns_;

private:
    void RegisterColumn(const std::wstring& name);
    bool CopyRecords(CsvFile& source, const std::vector<PointRecord>& records, size_t first, size_t end);
    bool ReplaceWithWorkingCopy();
};
