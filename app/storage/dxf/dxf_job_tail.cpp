#include "app/storage/dxf/dxf_job_tail.h"

#include "app/storage/dxf/dxf_map.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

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
           ftruncate(fd, offset + static_cast<long long>(end.size())) == 0 && fdatasync(fd) == 0;
}

// FNV-1a: a record cut short, or bytes of the job that did not reach the disk, show as another sum.
std::uint64_t Checksum(std::string_view bytes, std::uint64_t sum = 14695981039346656037ull) {
    for (const char c : bytes)
        sum = (sum ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return sum;
}

// What a record says: the job (device and inode) and its length before and after the append, the
// checksum of the bytes written from the old end on, and the old end.
struct TailRecord {
    unsigned long long device = 0, inode = 0;
    long long before = 0, after = 0;
    unsigned long long written = 0;
    std::string end;
};

// One line of fixed-width fields with the checksum of the line and the end, then the end: every
// record of one end has one size, so that writing it in place leaves the file's size as it is.
std::string RecordBytes(const TailRecord& r) {
    char fields[128];
    std::snprintf(fields, sizeof fields, "%020llu %020llu %020lld %020lld %016llx", r.device, r.inode, r.before,
                  r.after, r.written);
    char sum[24];
    std::snprintf(sum, sizeof sum, " %016llx\n", static_cast<unsigned long long>(Checksum(r.end, Checksum(fields))));
    return fields + std::string(sum) + r.end;
}

// The record a file holds; false for one cut short while it was written (the job was not touched
// by that append yet then).
bool ReadRecord(const std::wstring& recordPath, TailRecord& r) {
    std::string bytes;
    if (!files::ReadBinaryFile(recordPath, bytes))
        return false;
    const std::size_t line = bytes.find('\n');
    const std::size_t sumAt = bytes.rfind(' ', line);
    unsigned long long sum = 0;
    if (line == std::string::npos || sumAt == std::string::npos ||
        std::sscanf(bytes.c_str(), "%llu %llu %lld %lld %llx", &r.device, &r.inode, &r.before, &r.after, &r.written) !=
            5 ||
        std::sscanf(bytes.c_str() + sumAt, " %llx", &sum) != 1)
        return false;
    r.end = bytes.substr(line + 1);
    const long long endOffset = r.before - static_cast<long long>(r.end.size());
    return sum == Checksum(r.end, Checksum(std::string_view(bytes).substr(0, sumAt))) && !r.end.empty() &&
           endOffset >= 0 && r.after > endOffset;
}

// Whether the job holds the whole append the record tells of.
bool AppendComplete(int fd, const struct stat& job, const TailRecord& r) {
    if (job.st_size != r.after)
        return false;
    const long long from = r.before - static_cast<long long>(r.end.size());
    std::string written(static_cast<std::size_t>(r.after - from), '\0');
    return pread(fd, written.data(), written.size(), from) == static_cast<ssize_t>(written.size()) &&
           Checksum(written) == r.written;
}

void RemoveRecord(const std::string& hostRecord) {
    unlink(hostRecord.c_str());
    DxfSyncFolderOf(hostRecord);
}

} // namespace

int DxfJobTail::Recover(const std::wstring& jobPath, const std::wstring& recordPath) {
    std::string hostJob, hostRecord;
    if (!files::ToHostPath(jobPath, hostJob) || !files::ToHostPath(recordPath, hostRecord))
        return 0;
    struct stat info {};
    if (stat(hostRecord.c_str(), &info) != 0)
        return 1;
    TailRecord record;
    if (ReadRecord(recordPath, record) && stat(hostJob.c_str(), &info) == 0 &&
        static_cast<unsigned long long>(info.st_dev) == record.device &&
        static_cast<unsigned long long>(info.st_ino) == record.inode &&
        info.st_size >= record.before - static_cast<long long>(record.end.size())) {
        int fd = open(hostJob.c_str(), O_RDWR | O_CLOEXEC);
        const bool ok =
            fd >= 0 && (AppendComplete(fd, info, record) ||
                        WriteEndAt(fd, record.before - static_cast<long long>(record.end.size()), record.end));
        if (fd >= 0)
            close(fd);
        if (!ok)
            return 0;
    }
    RemoveRecord(hostRecord);
    return 1;
}

DxfJobTail::~DxfJobTail() {
    Close(false);
}

void DxfJobTail::Close(bool keepRecord) {
    if (jobFd_ >= 0)
        close(jobFd_);
    if (recordFd_ >= 0)
        close(recordFd_);
    // Every append the record told of is whole on disk: the next open would only drop it.
    if (!keepRecord && !recordHost_.empty())
        unlink(recordHost_.c_str());
    jobFd_ = recordFd_ = -1;
    recordHost_.clear();
}

void DxfJobTail::Discard() {
    Close(false);
}

void DxfJobTail::Reset(std::uint64_t fileSize, const std::string& end) {
    Close(false);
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

bool DxfJobTail::OpenFiles(const std::wstring& jobPath, const std::wstring& recordPath) {
    if (jobFd_ >= 0 && recordFd_ >= 0)
        return true;
    std::string hostJob, hostRecord;
    if (!files::ToHostPath(jobPath, hostJob) || !files::ToHostPath(recordPath, hostRecord))
        return false;
    jobFd_ = open(hostJob.c_str(), O_WRONLY | O_CLOEXEC);
    recordFd_ = jobFd_ >= 0 ? open(hostRecord.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    if (recordFd_ >= 0)
        recordHost_ = hostRecord;
    return recordFd_ >= 0;
}

int DxfJobTail::Append(const std::wstring& jobPath, const std::wstring& recordPath, const std::string& groups) {
    const bool firstRecord = recordFd_ < 0;
    struct stat job {};
    if (!CanAppend() || !OpenFiles(jobPath, recordPath) || fstat(jobFd_, &job) != 0) {
        Close(false);
        endOffset_ = -1;
        return 0;
    }
    const std::string bytes = groups + end_;
    TailRecord record{static_cast<unsigned long long>(job.st_dev),
                      static_cast<unsigned long long>(job.st_ino),
                      endOffset_ + static_cast<long long>(end_.size()),
                      endOffset_ + static_cast<long long>(bytes.size()),
                      Checksum(bytes),
                      end_};
    const std::string recordBytes = RecordBytes(record);
    bool ok =
        pwrite(recordFd_, recordBytes.data(), recordBytes.size(), 0) == static_cast<ssize_t>(recordBytes.size()) &&
        fdatasync(recordFd_) == 0;
    if (!ok) {
        // The job is untouched; a record cut short is dropped at the next open.
        Close(false);
        endOffset_ = -1;
        return 0;
    }
    // The record's name must be on disk before the job is touched.
    if (firstRecord)
        DxfSyncFolderOf(recordHost_);
    DxfMap::RunSaveHook(DxfMap::kTailRecorded);
    ok = pwrite(jobFd_, bytes.data(), bytes.size(), endOffset_) == static_cast<ssize_t>(bytes.size());
    if (ok)
        DxfMap::RunSaveHook(DxfMap::kTailWritten);
    ok = ok && fdatasync(jobFd_) == 0;
    if (ok)
        DxfMap::RunSaveHook(DxfMap::kTailFlushed);
    if (!ok) {
        // Back to the old content; should even that fail, the record mends it at the next open.
        Close(!WriteEndAt(jobFd_, endOffset_, end_));
        endOffset_ = -1;
        return 0;
    }
    endOffset_ += static_cast<long long>(groups.size());
    return 1;
}
