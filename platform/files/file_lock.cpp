/*
 * Opens a device file, takes its lock and keeps the descriptor, with -1 marking the closed state;
 * Open stores the descriptor and host path only once the lock is held, and ReadAll reads through
 * that same descriptor.
 */
#include "platform/files/file_lock.h"

#include "platform/files/device_root.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace files {

bool LockedFile::Open(const std::wstring& devicePath) {
    if (fd_ >= 0)
        return false;
    std::string host;
    if (!ToHostPath(devicePath, host))
        return false;
    // No O_TRUNC: the lock is not held yet, and truncating would wipe another holder's content.
    const int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    hostPath_ = host;
    return true;
}

void LockedFile::Close() {
    if (fd_ < 0)
        return;
    ::close(fd_); // releases the lock
    fd_ = -1;
    hostPath_.clear();
}

bool LockedFile::ReadAll(std::string& bytes) const {
    bytes.clear();
    if (fd_ < 0)
        return false;
    char buffer[65536];
    for (off_t offset = 0;;) {
        // pread leaves the descriptor's own position alone.
        const ssize_t got = ::pread(fd_, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
}

} // namespace files
