/*
 * Carries out file and folder operations by mapping each device path with ToHostPath and then
 * making POSIX calls on the result; a path that cannot be mapped fails before the host is touched.
 * Queries go through StatDevice or ReadFindData, which follow links, while deleting, moving and
 * replacing look at the link itself with lstat. CopyFile and the fallback of MoveFile share
 * CopyHostFile. The counter set by ScopedCopyFault is one for the whole process and is read only
 * by CopyFile.
 */
#include "platform/files/file_ops.h"

#include "platform/files/device_root.h"
#include "platform/files/name_matching.h"
#include "platform/files/posix_io.h"
#include "platform/text/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace files {

namespace {

bool StatDevice(const std::wstring& devicePath, std::string& host, struct stat& st) {
    return ToHostPath(devicePath, host) && stat(host.c_str(), &st) == 0;
}

bool CopyHostFile(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    // The times taken here, before the first read, are the ones put on the copy, so reading the
    // source does not alter them.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return false;
    }
    // The callback streams the source in 64 KB pieces, so the file's size does not matter for
    // memory; returning false reports the write as failed.
    bool ok = WriteFileAtomically(to, [in, &st](int out) {
        char buffer[65536];
        for (;;) {
            ssize_t n = read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                return fchmod(out, st.st_mode & 07777) == 0; // the copy keeps the mode (a program stays one)
            if (!WriteAll(out, buffer, static_cast<size_t>(n)))
                return false;
        }
    });
    close(in);
    if (ok) {
        // The device's copy keeps the source's last write time.
        timespec times[2] = {st.st_atim, st.st_mtim};
        // Set by path after the write has succeeded, because the target has its final name only
        // then. The result of this call does not change the outcome of the copy.
        utimensat(AT_FDCWD, to.c_str(), times, 0);
    }
    return ok;
}

} // namespace

bool PathExists(const std::wstring& devicePath) {
    std::string host;
    struct stat st {};
    return StatDevice(devicePath, host, st);
}

bool FileExists(const std::wstring& devicePath) {
    std::string host;
    struct stat st {};
    return StatDevice(devicePath, host, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::wstring& devicePath) {
    std::string host;
    struct stat st {};
    return StatDevice(devicePath, host, st) && S_ISDIR(st.st_mode);
}

std::uint32_t GetFileAttributes(const std::wstring& devicePath) {
    std::string host;
    FindData data;
    if (!ToHostPath(devicePath, host) || !ReadFindData(host, data))
        return kInvalidAttributes;
    return data.attributes;
}

bool GetFileSize(const std::wstring& devicePath, std::uint64_t& size) {
    std::string host;
    struct stat st {};
    if (!StatDevice(devicePath, host, st) || S_ISDIR(st.st_mode))
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool GetFileTimes(const std::wstring& devicePath, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite) {
    std::string host;
    FindData data;
    if (!ToHostPath(devicePath, host) || !ReadFindData(host, data))
        return false;
    if (creation)
        *creation = data.creationTime;
    if (lastAccess)
        *lastAccess = data.lastAccessTime;
    if (lastWrite)
        *lastWrite = data.lastWriteTime;
    return true;
}

bool SetFileTimes(const std::wstring& devicePath, const FileTime* lastAccess, const FileTime* lastWrite) {
    std::string host;
    if (!ToHostPath(devicePath, host))
        return false;
    timespec times[2];
    // utimensat expects the access time first and the write time second.
    const FileTime* given[2] = {lastAccess, lastWrite};
    for (int i = 0; i < 2; ++i) {
        if (given[i] == nullptr) {
            times[i].tv_sec = 0;
            // Tells utimensat to leave this time as it is; tv_sec is then ignored.
            times[i].tv_nsec = UTIME_OMIT;
            continue;
        }
        std::int64_t seconds = 0, nanoseconds = 0;
        FromFileTime(*given[i], seconds, nanoseconds);
        times[i].tv_sec = static_cast<time_t>(seconds);
        times[i].tv_nsec = static_cast<long>(nanoseconds);
    }
    return utimensat(AT_FDCWD, host.c_str(), times, 0) == 0;
}

bool CreateFolder(const std::wstring& devicePath) {
    std::string host;
    return ToHostPath(devicePath, host) && mkdir(host.c_str(), 0777) == 0;
}

bool CreateFolders(const std::wstring& devicePath) {
    std::string host;
    if (!ToHostPath(devicePath, host))
        return false;
    std::string root = DeviceRoot();
    // Each level below the root, as ToHostPath resolved it (existing levels keep their own case).
    for (size_t at = root.size() + 1; at <= host.size(); ++at) {
        // With root "/srv/dev" and host "/srv/dev/a/b" the scan starts at 9, stops at the slash at
        // 10 to make "/srv/dev/a", and at 12, the end, makes the whole path. For the root itself
        // the loop does not run.
        if (at != host.size() && host[at] != '/')
            continue;
        std::string level = host.substr(0, at);
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported when a plain file has the name, so the last level is checked to be a
    // folder.
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFolder(const std::wstring& devicePath) {
    std::string host;
    return ToHostPath(devicePath, host) && host != DeviceRoot() && rmdir(host.c_str()) == 0;
}

bool DeleteFile(const std::wstring& devicePath) {
    std::string host;
    struct stat st {};
    // lstat lets a link be deleted even when its target is gone or is a folder; unlink then
    // removes the link, not the target.
    if (!ToHostPath(devicePath, host) || lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(host.c_str()) == 0;
}

namespace {
// The copy that a ScopedCopyFault makes fail, counted down by each copy; 0 for none.
std::atomic<int> copiesBeforeFault{0};

bool CopyFaultDue() {
    int left = copiesBeforeFault.load();
    // A failed exchange reloads left, so each copy takes exactly one count even with several
    // threads. After a start of 2, the first call sees 2 and stores 1, the second sees 1, stores 0
    // and is the one to fail; later calls see 0.
    while (left > 0 && !copiesBeforeFault.compare_exchange_weak(left, left - 1)) {
    }
    return left == 1;
}
} // namespace

ScopedCopyFault::ScopedCopyFault(int failingCall) {
    copiesBeforeFault = failingCall > 0 ? failingCall : 0;
}

ScopedCopyFault::~ScopedCopyFault() {
    copiesBeforeFault = 0;
}

bool CopyFile(const std::wstring& from, const std::wstring& to, bool failIfExists) {
    // Comes before the path checks, so a call with a bad path uses up a count too.
    if (CopyFaultDue())
        return false;
    std::string source, target;
    if (!ToHostPath(from, source) || !ToHostPath(to, target))
        return false;
    struct stat st {};
    // lstat makes a link with no target count as existing.
    if (failIfExists && lstat(target.c_str(), &st) == 0)
        return false;
    return CopyHostFile(source, target);
}

bool MoveFile(const std::wstring& from, const std::wstring& to) {
    std::string source, target;
    struct stat st {};
    if (!ToHostPath(from, source) || !ToHostPath(to, target) || source == DeviceRoot())
        return false;
    if (lstat(source.c_str(), &st) != 0)
        return false;
    // This case must come before the existence test, which would find the source itself and refuse
    // the rename.
    if (source == target) {
        // A change of case only: the target resolved to the source itself; give it the new spelling.
        std::vector<std::wstring> parts;
        if (!SplitDevicePath(to, parts) || parts.empty())
            return false;
        // For "\Job.csv" to "\JOB.csv" both paths resolve to "Job.csv"; the host folder is kept
        // and only the last name is taken from the request.
        target = target.substr(0, target.find_last_of('/') + 1) + text::WideToUtf8(parts.back());
        if (target == source)
            return true;
    } else if (lstat(target.c_str(), &st) == 0) {
        return false;
    }
    // rename would silently replace an existing file, which is why the target was tested above.
    if (rename(source.c_str(), target.c_str()) == 0)
        return true;
    // EXDEV means the two paths lie on different file systems. CopyHostFile accepts only regular
    // files, so a folder cannot be moved this way, and the source is removed only after a complete
    // copy.
    if (errno != EXDEV || !CopyHostFile(source, target))
        return false;
    return unlink(source.c_str()) == 0;
}

bool ReplaceFile(const std::wstring& from, const std::wstring& to) {
    std::string source, target;
    struct stat st {};
    // With lstat, a link as the source is refused as well as a folder.
    if (!ToHostPath(from, source) || !ToHostPath(to, target) || lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (source == target)
        return true;
    return rename(source.c_str(), target.c_str()) == 0;
}

} // namespace files
