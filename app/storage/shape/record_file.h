// A file of numbered records behind a 100-byte header, with an optional index file: the container
// of a shapefile (file code 9994) that knows nothing of what its records hold. It also accepts the
// file codes 9991 to 9993 (fixed-length and unindexed containers) and the little-endian variant
// whose header stands at 256; both of those open read-only.
//
// Nothing read from a file is trusted: an index entry is used only when its record lies inside the
// main file and the record header there carries the entry's number and length.
//
// Deleting marks a record in memory; Close (or a ReplaceSet the owner passes) writes the packed
// files beside the originals and renames them over them only when every file is complete.
//
// Appends to a writable file go through write maps (see CMappedFile), or on a removable medium
// are buffered and written out in both files together, when a buffer is full, before a read, and
// at Close. When a write fails, every append since the last one that succeeded is taken back from
// both files and from the count, so the files always agree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/storage/shape/mapped_file.h"

class ReplaceSet;

class CRecordFile {
public:
    static constexpr uint32_t kDeletedMarker = 0x88CA6C01;
    static constexpr int kHeaderSize = 100;

    explicit CRecordFile(std::wstring path);
    ~CRecordFile();
    CRecordFile(const CRecordFile&) = delete;
    CRecordFile& operator=(const CRecordFile&) = delete;

    int Create(int creatorWord, bool writable, bool temporary, bool indexed, int fixedLengthWords);
    int Open(bool writable, bool useIndex, bool shareWrite);
    // Writes the headers of a writable file and packs it when records were deleted. With `packs`
    // the packed files join that set (the caller commits it); without, they replace the originals
    // at once. 1, or 0 when a header or the pack failed (the originals then stay as they were).
    int Close(ReplaceSet* packs = nullptr);
    // Writes the appends and both headers of a writable file, which stays open: the files then
    // hold every record appended. The index header goes last: its length is the record count a
    // reader takes, so a write cut off before it leaves the records as they were.
    int Flush();
    // Where a writable file stands: its count, both lengths and the header tail. CutBack returns
    // it there, cutting off what was appended since and writing the headers as they were.
    struct Mark {
        int count = 0;
        int64_t main = 0;
        int64_t index = 0;
        uint8_t tail[72] = {};
    };
    bool GetMark(Mark& mark);
    int CutBack(const Mark& mark);
    int WriteHeaderTail(const uint8_t tail[72]);
    // Takes bytes 28 to 99 of the header for the next Flush or Close, writing nothing now.
    void SetHeaderTail(const uint8_t tail[72]);
    int GetRecordCount() const { return recordCount_; }
    int GetRecordLength(int i);
    int64_t GetRecordOffset(int i);
    int IsDeleted(int i);
    int ReadRecord(int i, uint8_t* buffer, int byteCount);
    // The record's content in the mapped view of a read-only file, its checked length in `length`;
    // null for a record that is deleted, damaged or not mapped.
    const uint8_t* GetRecordPointer(int i, int& length);
    int WriteRecord(int i, const uint8_t* content, int byteCount);
    int AppendRecord(const uint8_t* content, int byteCount);
    int DeleteRecord(int i);
    int Pack(ReplaceSet* packs = nullptr);
    int RemoveFiles();

    bool IsOpen() const { return main_ != nullptr; }
    bool IsWritable() const { return writable_; }
    const std::wstring& GetPath() const { return path_; }
    const std::wstring& GetIndexPath() const { return indexPath_; }
    int GetHeaderPos() const { return headerPos_; }
    int GetByteOrder() const { return byteOrder_; }
    int GetFixedLength() const { return static_cast<int>(words_[2]); }
    // Bytes 28 to 99 of the header as read or last written.
    const uint8_t* HeaderTail() const { return header_ + 28; }
    // The index file name: the last character replaced by 'x', or for "*.adf" the one before it.
    static std::wstring IndexPathFor(const std::wstring& path);

private:
    struct Entry {
        int64_t offset = 0;  // byte position of the record header (or record, when fixed)
        uint32_t length = 0; // content length in bytes, or kDeletedMarker
    };
    bool ReadEntry(int i, Entry& entry);
    // Out of range, emptied or marked deleted: deleted whatever the index says.
    bool IsGone(int i) const;
    // Writes both files' buffered bytes out; when that fails, TakeBackAppends. True when written.
    bool SettleAppends();
    // Both files and the count go back to where the last write-out left them.
    void TakeBackAppends();
    void StartBuffering();
    // A run of appends cut off by a kill leaves the files longer than the index says: a write
    // map's reserve, a record without its entry. Both are cut back to what the index holds, so
    // the next append lands where readers look for it.
    bool CutToIndex();
    bool WriteHeader(CMappedFile& file, const uint32_t words[7], int64_t lengthBytes);
    uint32_t Word(const uint8_t* p) const;
    void Reset();

    std::wstring path_;
    std::wstring indexPath_;
    bool writable_ = false;
    bool indexed_ = false;
    uint8_t header_[kHeaderSize] = {};
    uint32_t words_[7] = {};      // header words 0 to 6 in host order
    uint32_t indexWords_[7] = {}; // the same of the index header
    int byteOrder_ = 0;
    int headerPos_ = 0;
    int recordCount_ = 0;
    int currentRecord_ = -1;
    bool currentEmpty_ = false;
    std::unique_ptr<CMappedFile> main_;
    std::unique_ptr<CMappedFile> index_;
    bool temporary_ = false;
    bool needsPack_ = false;
    std::vector<bool> marked_; // deletions not yet packed
    struct Settled {
        int count = 0;
        int64_t main = 0;
        int64_t index = 0;
    } settled_; // what the files held after the last write-out
    // The index of a read-only file, mapped whole (read into indexCopy_ on a card).
    std::vector<uint8_t> indexCopy_;
    const uint8_t* memoryIndex_ = nullptr;
    size_t memoryIndexLength_ = 0;
};
