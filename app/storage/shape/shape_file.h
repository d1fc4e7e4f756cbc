// One shapefile: the record container with the shape part of its header (version, shape type and
// bounding box in bytes 28 to 99), the access mode and a record buffer for unmapped reads. The
// shapefile storage keeps it open read-only between operations and reopens it writable for each
// change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/storage/shape/record_file.h"

class CShapeFile {
public:
    explicit CShapeFile(std::wstring path);
    ~CShapeFile();
    CShapeFile(const CShapeFile&) = delete;
    CShapeFile& operator=(const CShapeFile&) = delete;

    // box: Xmin, Xmax, Ymin, Ymax, Zmin, Zmax. Leaves the new file open for writing.
    int Create(int shapeType, const double box[6]);
    int Open(bool readOnly, bool shareWrite);
    // Writes a changed header tail and closes; packs join `packs` when given (see CRecordFile).
    int Close(ReplaceSet* packs = nullptr);
    // Where a writable file stands, and the way back there (see CRecordFile).
    bool GetMark(CRecordFile::Mark& mark) { return !readOnly_ && records_.GetMark(mark); }
    int CutBack(const CRecordFile::Mark& mark);
    // Writes what was appended and the headers of a writable file, which stays open.
    int Flush();
    int GetShapeType() const;
    int GetRecordCount() const { return records_.GetRecordCount(); }
    // box: Xmin, Xmax, Ymin, Ymax, Zmin, Zmax; the Z bounds only for the Z shape types.
    void GetBoundingBox(double box[6]) const;
    int SetBoundingBox(const double box[6], bool writeNow);
    int GetRecordLength(int i) { return records_.GetRecordLength(i); }
    // The record's content, valid until the next record access of this file; null and 0 for a
    // deleted or unreadable record.
    const uint8_t* ReadRecord(int i, int& byteCount);
    int WriteRecord(int i, const uint8_t* content, int byteCount);
    int AppendRecord(const uint8_t* content, int byteCount);
    int DeleteRecord(int i);
    int IsDeleted(int i) { return records_.IsDeleted(i); }

    bool IsOpen() const { return records_.IsOpen(); }
    bool IsReadOnly() const { return readOnly_; }
    const std::wstring& GetPath() const { return path_; }
    CRecordFile& Records() { return records_; }

private:
    uint8_t headerTail_[72] = {};
    bool headerDirty_ = false;
    std::vector<uint8_t> recordBuffer_;
    std::wstring path_;
    bool readOnly_ = true;
    bool shareWrite_ = false;
    CRecordFile records_;
};
