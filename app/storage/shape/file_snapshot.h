// The state of a layer's files before an append: their lengths, the headers a close rewrites and
// the last byte (a dBASE table's end mark, which the new record overwrites). Restoring cuts off
// what the change appended and puts those bytes back, so a failed append leaves the files as they
// were. Appends never touch other bytes.
//
// The files stay open between snapshots of the same paths, so a run of appends pays three calls a
// file for each, not a lookup and an open.
#pragma once

#include <string>
#include <vector>

class FileSnapshot {
public:
    FileSnapshot() = default;
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;
    ~FileSnapshot() { Release(); }

    void Take(const std::vector<std::wstring>& devicePaths);
    // 1 when every file is back as it was.
    int Restore();
    // Closes the files kept open.
    void Release();

private:
    struct State {
        std::wstring devicePath;
        std::string hostPath;
        int fd = -1;
        bool existed = false;
        long long size = 0;
        std::string head;
        std::string last;
    };
    std::vector<State> states_;
};
