// The end of a DXF job file, where new entities are stored without rewriting the drawing: after
// the last entity come "  0\nENDSEC\n", the sections that follow ENTITIES and "  0\nEOF\n" (the
// end), and an append writes the entities' groups and that end again over the old end, in place.
//
// Crash safety: before the old end is overwritten, the file's complete length and the end go to a
// small record file (flushed); it is removed once the new end is on disk. A record found at open
// means an append was cut short: the job is cut back to the recorded length with the recorded end,
// so the entities being stored are either all there or absent.
#pragma once

#include <cstdint>
#include <string>

// Flushes the folder entry of a host path, so that a rename or removal there survives a crash.
void DxfSyncFolderOf(const std::string& hostPath);

class DxfJobTail {
public:
    // Undoes an append that was cut short (see above); 1, or 0 when the job could not be mended.
    static int Recover(const std::wstring& jobPath, const std::wstring& recordPath);

    // After the job file was written whole or opened: `fileSize` bytes ending with `end`, or not
    // appendable at all (an empty end).
    void Reset(std::uint64_t fileSize, const std::string& end);
    // Whether the file's last bytes are `end`.
    static bool EndsWith(const std::wstring& path, const std::string& end, std::uint64_t& size);
    void Forget() { endOffset_ = -1; }
    bool CanAppend() const { return endOffset_ >= 0; }

    // Writes `groups` (whole entities) before the end; 1 when they are on disk. On 0 the job
    // keeps its old content and CanAppend() is false.
    int Append(const std::wstring& jobPath, const std::wstring& recordPath, const std::string& groups);

private:
    long long endOffset_ = -1;
    std::string end_;
};
