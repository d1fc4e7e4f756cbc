#include "app/storage/dxf/dxf_job_tail.h"

#include "app/storage/dxf/dxf_map.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/files/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

void DxfSyncFolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    const std::string folder = slash == std::string::npos || slash == 0 ? "/" : hostPath.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

namespace {

// Writes the end at `offset` and cuts the file after it; true when that reached the disk.
bool WriteEndAt(int fd, long long offset) {
    return pwrite(fd, DxfJobTail::kEnd, DxfJobTail::kEndLength, offset) ==
               static_cast<ssize_t>(DxfJobTail::kEndLength) &&
           ftruncate(fd, offset + static_cast<long long>(DxfJobTail::kEndLength)) == 0 && fsync(fd) == 0;
}

// The length a whole record holds ("<digits>\n"), or -1.
long long RecordedLength(const std::string& hostRecord) {
    int fd = open(hostRecord.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[32] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got < 2 || text[got - 1] != '\n')
        return -1; // cut short while it was written: the job was not touched yet
    char* end = nullptr;
    const long long length = std::strtoll(text, &end, 10);
    return end == text + got - 1 && length >= static_cast<long long>(DxfJobTail::kEndLength) ? length : -1;
}

} // namespace

int DxfJobTail::Recover(const std::wstring& jobPath, const std::wstring& recordPath) {
    std::string hostJob, hostRecord;
    if (!files::ToHostPath(jobPath, hostJob) || !files::ToHostPath(recordPath, hostRecord))
        return 0;
    struct stat info {};
    if (stat(hostRecord.c_str(), &info) != 0)
        return 1;
    const long long length = RecordedLength(hostRecord);
    bool ok = true;
    if (length > 0 && stat(hostJob.c_str(), &info) == 0 &&
        info.st_size >= length - static_cast<long long>(kEndLength)) {
        int fd = open(hostJob.c_str(), O_WRONLY | O_CLOEXEC);
        ok = fd >= 0 && WriteEndAt(fd, length - static_cast<long long>(kEndLength));
        if (fd >= 0)
            close(fd);
    }
    if (!ok)
        return 0;
    unlink(hostRecord.c_str());
    DxfSyncFolderOf(hostRecord);
    return 1;
}

void DxfJobTail::Reset(std::uint64_t fileSize, bool appendable) {
    endOffset_ = appendable && fileSize >= kEndLength ? static_cast<long long>(fileSize - kEndLength) : -1;
}

int DxfJobTail::Append(const std::wstring& jobPath, const std::wstring& recordPath, const std::string& groups) {
    std::string hostJob, hostRecord;
    if (!CanAppend() || !files::ToHostPath(jobPath, hostJob) || !files::ToHostPath(recordPath, hostRecord)) {
        Forget();
        return 0;
    }
    const long long oldLength = endOffset_ + static_cast<long long>(kEndLength);
    const std::string record = std::to_string(oldLength) + "\n";
    int recordFd = open(hostRecord.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = recordFd >= 0 && files::WriteAll(recordFd, record.data(), record.size()) && fsync(recordFd) == 0;
    if (recordFd >= 0)
        ok = close(recordFd) == 0 && ok;
    if (!ok) {
        unlink(hostRecord.c_str());
        Forget();
        return 0;
    }
    DxfSyncFolderOf(hostRecord);
    DxfMap::RunSaveHook(DxfMap::kTailRecorded);
    int fd = open(hostJob.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string bytes = groups + kEnd;
    ok = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), endOffset_) == static_cast<ssize_t>(bytes.size());
    if (ok)
        DxfMap::RunSaveHook(DxfMap::kTailWritten);
    ok = ok && fsync(fd) == 0;
    if (ok)
        DxfMap::RunSaveHook(DxfMap::kTailFlushed);
    if (!ok) {
        // Back to the old content; should even that fail, the record mends it at the next open.
        if (fd >= 0 && WriteEndAt(fd, endOffset_))
            unlink(hostRecord.c_str());
        if (fd >= 0)
            close(fd);
        Forget();
        return 0;
    }
    close(fd);
    unlink(hostRecord.c_str());
    endOffset_ += static_cast<long long>(groups.size());
    return 1;
}
