// The end of a DXF job file, where new entities are stored without rewriting the drawing: after
// the last entity come "  0\nENDSEC\n", the sections that follow ENTITIES and "  0\nEOF\n" (the
// end), and an append writes the entities' groups and that end again over the old end, in place.
//
// Crash safety: before the old end is overwritten, a small record file gets the job's length
// before and after the append, a checksum of the bytes written and the old end, and is flushed;
// then the job is written and flushed. The record stays while the job is open (it is written in
// place, one size throughout, so that an append costs two data flushes and no folder change) and
// goes at the close. A record found at open is checked against the job: an append that reached
// the disk whole stays; one cut short is undone, the job cut back to its recorded length with the
// recorded end, so the entities being stored are either all there or absent. A record of another
// file (the job was replaced since) or one cut short itself (the job was not touched yet) is
// dropped.
#pragma once

#include <cstdint>
#include <string>

// Flushes the folder entry of a host path, so that a rename or removal there survives a crash.
void DxfSyncFolderOf(const std::string& hostPath);

class DxfJobTail {
public:
    DxfJobTail() = default;
    DxfJobTail(const DxfJobTail&) = delete;
    DxfJobTail& operator=(const DxfJobTail&) = delete;
    // Closes the files and removes the record: every append is on disk by then.
    ~DxfJobTail();

    // Mends or drops a record found at open (see above); 1, or 0 when the job could not be mended.
    static int Recover(const std::wstring& jobPath, const std::wstring& recordPath);

    // After the job file was written whole or opened: `fileSize` bytes ending with `end`, or not
    // appendable at all (an empty end). A record of earlier appends goes.
    void Reset(std::uint64_t fileSize, const std::string& end);
    // Whether the file's last bytes are `end`.
    static bool EndsWith(const std::wstring& path, const std::string& end, std::uint64_t& size);
    // Before the job file is replaced whole: no record of its appends may outlive it.
    void Discard();
    bool CanAppend() const { return endOffset_ >= 0; }

    // Writes `groups` (whole entities) before the end; 1 when they are on disk. On 0 the job
    // keeps its old content (or the record mends it at the next open) and CanAppend() is false.
    int Append(const std::wstring& jobPath, const std::wstring& recordPath, const std::string& groups);

private:
    // Closes the files; the record stays for the next open when `keepRecord`.
    void Close(bool keepRecord);
    bool OpenFiles(const std::wstring& jobPath, const std::wstring& recordPath);

    long long endOffset_ = -1;
    std::string end_;
    int jobFd_ = -1;
    int recordFd_ = -1;
    std::string recordHost_;
};
