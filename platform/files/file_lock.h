// A file held open for reading and writing under an exclusive advisory lock (flock) for as long as
// its owner lives: the substitute of the device's unshared file handle. A second holder, in this
// process or another, cannot open it until the first closes.
#pragma once

#include <string>

namespace files {

class LockedFile {
public:
    LockedFile() = default;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile() { Close(); }

    // Opens (creating when missing) the device path and takes the lock without waiting. False when
    // already open, when the path cannot be opened or when another holder has the lock.
    bool Open(const std::wstring& devicePath);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // The whole content from the start; false on a read error.
    bool ReadAll(std::string& bytes) const;
    // The host path of the open file (empty when closed).
    const std::string& HostPath() const { return hostPath_; }

private:
    int fd_ = -1;
    std::string hostPath_;
};

} // namespace files
