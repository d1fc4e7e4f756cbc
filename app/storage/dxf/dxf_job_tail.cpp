#include "app/storage/dxf/dxf_job_tail.h"

#include "app/storage/dxf/dxf_map.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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
bool WriteEndAt(int fd, long long offset, const std::string& end) {
    return pwrite(fd, end.data(), end.size(), offset) == static_cast<ssize_t>(end.size()) &&
           ftruncate(fd, offset + static_cast<long long>(end.size())) == 0 && fsync(fd) == 0;
}

// "<length> <end size>\n<end>": the job's complete length and its end before an append.
std::string Record(long long length, const std::string& end) {
    return std::to_string(length) + " " + std::to_string(end.size()) + "\n" + end;
}

// The length and end a whole record holds; false for a record cut short while it was written
// (the job was not touched yet then).
bool ReadRecord(const std::wstring& recordPath, long long& length, std::string& end) {
    std::string bytes;
    if (!files::ReadBinaryFile(recordPath, bytes))
        return false;
    const std::size_t line = bytes.find('\n');
    if (line == std::string::npos)
        return false;
    long long size = -1;
    if (std::sscanf(bytes.c_str(), "%lld %lld", &length, &size) != 2 || size <= 0 ||
        bytes.size() - line - 1 != static_cast<std::size_t>(size) || length < size)
        return false;
    end = bytes.substr(line + 1);
    return true;
}

} // namespace

int DxfJobTail::Recover(const std::wstring& jobPath, const std::wstring& recordPath) {
    std::string hostJob, hostRecord;
    if (!files::ToHostPath(jobPath, hostJob) || !files::ToHostPath(recordPath, hostRecord))
        return 0;
    struct stat info {};
    if (stat(hostRecord.c_str(), &info) != 0)
        return 1;
    long long length = 0;
    std::string end;
    bool ok = true;
    if (ReadRecord(recordPath, length, end) && stat(hostJob.c_str(), &info) == 0 &&
        info.st_size >= length - static_cast<long long>(end.size())) {
        int fd = open(hostJob.c_str(), O_WRONLY | O_CLOEXEC);
        ok = fd >= 0 && WriteEndAt(fd, length - static_cast<long long>(end.size()), end);
        if (fd >= 0)
            close(fd);
    }
    if (!ok)
        return 0;
    unlink(hostRecord.c_str());
    DxfSyncFolderOf(hostRecord);
    return 1;
}

void DxfJobTail::Reset(std::uint64_t fileSize, const std::string& end) {
    end_ = end;
    endOffset_ = !end.empty() && fileSize >= end.size() ? static_cast<long long>(fileSize - end.size()) : -1;
}

bool DxfJobTail::EndsWith(const std::wstring& path, const std::string& end, std::uint64_t& size) {
    if (end.empty() || !files::GetFileSize(path, size) || size < end.size())
        return false;
    files::UniqueFile file{files::OpenFile(path, "rb")};
    std::string last(end.size(), '\0');
    return file && fseeko(file.get(), static_cast<off_t>(size - end.size()), SEEK_SET) == 0 &&
           std::fread(last.data(), 1, last.size(), file.get()) == last.size() && last == end;
}

int DxfJobTail::Append(const std::wstring& jobPath, const std::wstring& recordPath, const std::string& groups) {
    std::string hostJob, hostRecord;
    if (!CanAppend() || !files::ToHostPath(jobPath, hostJob) || !files::ToHostPath(recordPath, hostRecord)) {
        Forget();
        return 0;
    }
    const std::string record = Record(endOffset_ + static_cast<long long>(end_.size()), end_);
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
    const std::string bytes = groups + end_;
    ok = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), endOffset_) == static_cast<ssize_t>(bytes.size());
    if (ok)
        DxfMap::RunSaveHook(DxfMap::kTailWritten);
    ok = ok && fsync(fd) == 0;
    if (ok)
        DxfMap::RunSaveHook(DxfMap::kTailFlushed);
    if (!ok) {
        // Back to the old content; should even that fail, the record mends it at the next open.
        if (fd >= 0 && WriteEndAt(fd, endOffset_, end_))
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
