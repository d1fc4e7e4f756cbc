// The end of a DXF job file, where new entities are stored without rewriting the drawing: a job
// whose ENTITIES section comes last ends with "  0\nENDSEC\n  0\nEOF\n", and an append writes the
// entities' groups and that end again over the old end, in place.
//
// Crash safety: before the old end is overwritten, the file's complete length goes to a small
// record file (flushed); it is removed once the new end is on disk. A record found at open means
// an append was cut short: the job is cut back to the recorded length and given its end again, so
// the entities being stored are either all there or absent.
#pragma once

#include <cstdint>
#include <string>

// Flushes the folder entry of a host path, so that a rename or removal there survives a crash.
void DxfSyncFolderOf(const std::string& hostPath);

class DxfJobTail {
public:
    static constexpr char kEnd[] = "  0\nENDSEC\n  0\nEOF\n";
    static constexpr std::size_t kEndLength = sizeof kEnd - 1;

    // Undoes an append that was cut short (see above); 1, or 0 when the job could not be mended.
    static int Recover(const std::wstring& jobPath, const std::wstring& recordPath);

    // After the job file was written whole or opened: `fileSize` bytes, appendable when it ends
    // with kEnd after its ENTITIES section (the caller knows that).
    void Reset(std::uint64_t fileSize, bool appendable);
    void Forget() { endOffset_ = -1; }
    bool CanAppend() const { return endOffset_ >= 0; }

    // Writes `groups` (whole entities) before the end; 1 when they are on disk. On 0 the job
    // keeps its old content and CanAppend() is false.
    int Append(const std::wstring& jobPath, const std::wstring& recordPath, const std::string& groups);

private:
    long long endOffset_ = -1;
};
