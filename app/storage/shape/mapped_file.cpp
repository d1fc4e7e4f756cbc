/*
 * Gives a file one position and three ways to its bytes: a sliding read-only view, plain reads and
 * writes with an optional gathering buffer, and a shared write map that grows ahead of the data.
 * Open or Create sets the descriptor, and MapForWriting or SetWriteBuffering then changes how
 * Write behaves. While the write map is on, diskLength_ is the real length and the file on disk
 * may be longer, so EndWriteMap has to run before the descriptor closes. Failures are left in
 * lastError_, and write failures also add to a process-wide text behind a mutex.
 */
#include "app/storage/shape/mapped_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/device_root.h"
#include "platform/files/storage_cards.h"
#include "platform/text/code_page.h"

namespace {

// Length of a read view in bytes, where 0 turns read mapping off. Open and Seek each load it
// afresh, so a change also reaches files that are already open.
std::atomic<int64_t> g_windowSize{1048576};
// A write map grows by a quarter of the file, at least this much: few steps over a long run of
// appends, little left over when it is cut back.
constexpr int64_t kWriteMapStep = 262144;
std::atomic<MapViewFailureHandler> g_viewFailure{nullptr};

// A static inside a function is built on first use, so the mutex and the text are ready even for a
// caller that runs during static initialisation.
std::mutex& ErrorTextMutex() {
    static std::mutex mutex;
    return mutex;
}
std::wstring& ErrorText() {
    static std::wstring text;
    return text;
}
void AppendErrorText(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(ErrorTextMutex());
    ErrorText() += text;
}

std::wstring SystemText(int error) {
    return text::AnsiToWide(std::strerror(error));
}

} // namespace

int64_t MappingWindowSize() {
    return g_windowSize.load();
}
// A negative size becomes 0, which Open takes as "do not map".
void SetMappingWindowSize(int64_t bytes) {
    g_windowSize.store(bytes < 0 ? 0 : bytes);
}

// Hands out a copy made under the lock. The text goes on growing with each failed write until
// ClearFileErrorText empties it.
std::wstring FileErrorText() {
    std::lock_guard<std::mutex> lock(ErrorTextMutex());
    return ErrorText();
}
void ClearFileErrorText() {
    std::lock_guard<std::mutex> lock(ErrorTextMutex());
    ErrorText().clear();
}
void SetMapViewFailureHandler(MapViewFailureHandler handler) {
    g_viewFailure.store(handler);
}

// A path with no host form leaves hostPath_ empty, and the other methods test for that: Open
// reports kMissing, Create reports kCannotCreate, Exists and DeleteFile answer 0.
CMappedFile::CMappedFile(std::wstring devicePath) : path_(std::move(devicePath)) {
    if (!files::ToHostPath(path_, hostPath_))
        hostPath_.clear();
}

CMappedFile::~CMappedFile() {
    Close();
}

// The length comes from viewLength_, because viewSize_ is 0 for a view that runs to the end of the
// file. mappedSize_ stays, so Seek can still tell a mapped file that has lost its view from an
// unmapped one.
void CMappedFile::Unmap() {
    if (view_ != nullptr)
        munmap(view_, static_cast<size_t>(viewLength_));
    view_ = nullptr;
    current_ = nullptr;
    viewLength_ = 0;
}

// Size 0 means from the offset to the end of the file. The offset must be a multiple of the page
// size or mmap refuses it. The fields change only on success, so the caller has to unmap the old
// view first.
bool CMappedFile::MapView(int64_t offset, int64_t size) {
    const int64_t length = size == 0 ? mappedSize_ - offset : size;
    void* view = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd_, offset);
    if (view == MAP_FAILED)
        return false;
    view_ = static_cast<uint8_t*>(view);
    viewOffset_ = offset;
    viewSize_ = size;
    viewLength_ = length;
    return true;
}

int CMappedFile::Open(bool readOnly, bool shareRead, bool shareWrite, bool noMapping, bool deleteOnClose) {
    Close();
    readOnly_ = readOnly;
    shareRead_ = shareRead;
    shareWrite_ = shareWrite;
    struct stat info {};
    const bool exists = !hostPath_.empty() && stat(hostPath_.c_str(), &info) == 0;
    if (!exists) {
        lastError_ = kMissing;
        return 0;
    }
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
        lastError_ = kCannotOpen;
        return 0;
    }
    fd_ = ::open(hostPath_.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd_ < 0) {
        lastError_ = errno == ENOENT ? kMissing : kCannotOpen;
        return 0;
    }
    // Checked again on the descriptor, since the path may have come to name another file between
    // stat and open.
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
        ::close(fd_);
        fd_ = -1;
        lastError_ = kCannotOpen;
        return 0;
    }
    position_ = 0;
    diskLength_ = info.st_size;
    const int64_t window = MappingWindowSize();
    // An empty file is left out because mmap refuses a length of zero. With shareWrite another
    // writer could shorten the file, and touching a mapped page past the new end raises SIGBUS.
    if (readOnly && !noMapping && window != 0 && !shareWrite && info.st_size > 0 &&
        !files::IsOnRemovableMedium(hostPath_)) {
        mappedSize_ = info.st_size;
        // With the default window of 1048576, a file of 3000000 bytes gets a view of its first
        // 1048576, while one of 500000 is mapped whole, with size 0.
        if (MapView(0, mappedSize_ > window ? window : 0))
            current_ = view_;
        else
            mappedSize_ = 0; // stays open unmapped
    }
    lastError_ = kNoError;
    deleteOnClose_ = deleteOnClose;
    return 1;
}

// Without truncate, O_EXCL makes the call fail when the file is already there, so existing content
// is never opened by accident.
int CMappedFile::Create(bool truncate, bool deleteOnClose) {
    Close();
    if (hostPath_.empty()) {
        lastError_ = kCannotCreate;
        return 0;
    }
    fd_ = ::open(hostPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_EXCL), 0666);
    if (fd_ < 0) {
        lastError_ = kCannotCreate;
        return 0;
    }
    readOnly_ = false;
    shareRead_ = true;
    shareWrite_ = false;
    position_ = 0;
    diskLength_ = 0;
    deleteOnClose_ = deleteOnClose;
    lastError_ = kNoError;
    return 1;
}

// Returns 0 when buffered bytes could not be written or the write map's reserve could not be cut
// off; the descriptor is closed either way. The flush and the cut both need fd_, so they come
// before the close. A file about to be deleted drops its buffer instead of writing it. Closing
// twice is harmless and answers 1.
int CMappedFile::Close() {
    if (fd_ < 0)
        return 1;
    if (deleteOnClose_)
        DiscardBuffer();
    int written = FlushBuffer();
    if (!EndWriteMap())
        written = 0;
    buffered_ = false;
    Unmap();
    ::close(fd_);
    fd_ = -1;
    position_ = -1;
    mappedSize_ = 0;
    viewSize_ = 0;
    viewOffset_ = 0;
    if (deleteOnClose_)
        ::unlink(hostPath_.c_str());
    deleteOnClose_ = false;
    return written;
}

int CMappedFile::ReopenTruncated() {
    if (fd_ < 0) {
        lastError_ = kNotOpen;
        return 0;
    }
    if (view_ != nullptr || readOnly_) {
        lastError_ = kCannotOpen;
        return 0;
    }
    // The descriptor stays: truncating it in place is the host's form of closing and recreating.
    DiscardBuffer();
    // The map must be gone before the file shrinks to nothing, as a store into a page past the end
    // would raise SIGBUS. Writes afterwards are plain ones until MapForWriting is called again.
    EndWriteMap();
    if (ftruncate(fd_, 0) != 0) {
        lastError_ = kCannotCreate;
        return 0;
    }
    diskLength_ = 0;
    position_ = 0;
    lastError_ = kNoError;
    return 1;
}

// On a mapped file, length is the number of bytes the caller wants to reach from the target, and
// the whole range must lie in the file and ends up inside one view. Unmapped, only the position
// moves, and it may go past the end.
int CMappedFile::Seek(int64_t offset, int64_t length, Origin origin) {
    if (fd_ < 0) {
        lastError_ = kNotOpen;
        return 0;
    }
    int64_t target = offset;
    if (origin == kCurrent)
        target = position_ + offset;
    else if (origin == kEnd)
        target = GetLength() + offset;
    if (target < 0 || length < 0) {
        lastError_ = kBadSeek;
        return 0;
    }
    if (view_ == nullptr && mappedSize_ == 0) {
        position_ = target; // unmapped reads and writes go to the position
        return 1;
    }
    // A target equal to the file's length is refused too, even with length 0, as there is no byte
    // there to point at.
    if (target >= mappedSize_ || target + length > mappedSize_) {
        lastError_ = kBadSeek;
        return 0;
    }
    const int64_t viewEnd = viewSize_ == 0 ? mappedSize_ : viewOffset_ + viewSize_;
    if (view_ != nullptr && target >= viewOffset_ && target + length <= viewEnd) {
        position_ = target;
        current_ = view_ + (target - viewOffset_);
        return 1;
    }
    Unmap();
    const int64_t window = MappingWindowSize();
    int64_t newOffset = target;
    // Within the last window of the file the view simply runs to the end. Otherwise it covers the
    // window, or the requested length if that is longer.
    int64_t newSize = target >= mappedSize_ - window ? 0 : (length > window ? length : window);
    // The start is rounded down for mmap and the size grows by the same amount, so the far end
    // stays put. If the granularity were 65536, target 2000000 would give slack 33920, offset
    // 1966080 and size 1048576 + 33920 = 1082496.
    const int64_t slack = newOffset % kAllocationGranularity;
    newOffset -= slack;
    if (newSize != 0) {
        newSize += slack;
        if (newOffset + newSize >= mappedSize_)
            newSize = 0;
    }
    // The old view is already gone here. position_ keeps its former value and view_ is null, so a
    // later Seek or Read tries to map again. errno is saved first because loading and calling the
    // handler may change it.
    if (!MapView(newOffset, newSize)) {
        const int error = errno;
        if (MapViewFailureHandler handler = g_viewFailure.load())
            handler(SystemText(error), L"MapViewOfFile");
        lastError_ = kBadSeek;
        return 0;
    }
    position_ = target;
    current_ = view_ + (target - viewOffset_);
    return 1;
}

int64_t CMappedFile::Read(void* buffer, int64_t count) {
    if (fd_ < 0) {
        lastError_ = kNotOpen;
        return 0;
    }
    if (count <= 0)
        return 0;
    if (mapWrites_) {
        // Seek may have put the position past the end, which makes the difference negative; the
        // outer max turns that into zero bytes. With length 100 and position 90, a request for 20
        // gives 10.
        const int64_t n = std::max<int64_t>(0, std::min(count, diskLength_ - position_));
        if (n > 0)
            std::memcpy(buffer, writeMap_ + position_, static_cast<size_t>(n));
        position_ += n;
        if (n < count)
            lastError_ = kShortRead;
        return n;
    }
    if (mappedSize_ == 0) {
        // Bytes still in the buffer are not in the file yet, and pread would miss them.
        if (!FlushBuffer())
            return 0;
        int64_t done = 0;
        while (done < count) {
            const ssize_t got =
                ::pread(fd_, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done), position_ + done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        position_ += done;
        if (done < count)
            lastError_ = kShortRead;
        return done;
    }
    if (position_ >= mappedSize_)
        return 0;
    if (count > mappedSize_ - position_)
        count = mappedSize_ - position_;
    const int64_t viewEnd = viewSize_ == 0 ? mappedSize_ : viewOffset_ + viewSize_;
    // Seeking to the present position slides the view until it holds all count bytes, which the
    // single memcpy below depends on.
    if (view_ == nullptr || position_ < viewOffset_ || position_ + count > viewEnd)
        if (!Seek(position_, count, kBegin))
            return 0;
    std::memcpy(buffer, current_, static_cast<size_t>(count));
    position_ += count;
    current_ += count;
    return count;
}

// Goes on after partial writes and interrupted calls, and returns how much went through. position_
// is left to the caller. diskLength_ rises even when the write falls short, and FlushBuffer uses
// that to see whether the file grew.
int64_t CMappedFile::WriteAt(const void* buffer, int64_t count, int64_t offset) {
    int64_t done = 0;
    int error = 0;
    while (done < count) {
        const ssize_t put =
            ::pwrite(fd_, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done), offset + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            error = errno;
            break;
        }
        if (put == 0)
            break;
        done += put;
    }
    if (offset + done > diskLength_)
        diskLength_ = offset + done;
    if (done == count)
        return done;
    lastError_ = kShortWrite;
    // A pwrite that returns 0 sets no error, so it is reported by its counts, like a partial
    // write.
    if (done > 0 || error == 0) {
        wchar_t counts[96];
        swprintf(counts, 96, L"\nBytes to write: %lld\nBytes written: %lld\n", static_cast<long long>(count),
                 static_cast<long long>(done));
        AppendErrorText(path_ + counts);
    } else {
        AppendErrorText(path_ + L"\n" + SystemText(error));
    }
    return done;
}

int64_t CMappedFile::Write(const void* buffer, int64_t count) {
    if (view_ != nullptr || (fd_ >= 0 && readOnly_)) {
        lastError_ = kCannotOpen;
        return 0;
    }
    if (fd_ < 0) {
        lastError_ = kNotOpen;
        return 0;
    }
    if (count <= 0)
        return 0;
    if (mapWrites_)
        return WriteMapped(buffer, count);
    if (buffered_) {
        const int64_t end = pendingStart_ + static_cast<int64_t>(pending_.size());
        // A write joins the buffer if it overlaps or touches what is there and the result still
        // fits. With 50 bytes pending from 1000, positions 1000 to 1050 join; 1051 would leave a
        // gap, so the buffer is flushed first.
        const bool joins = !pending_.empty() && position_ >= pendingStart_ && position_ <= end &&
                           position_ + count - pendingStart_ <= kWriteBufferSize;
        if (!pending_.empty() && !joins && !FlushBuffer())
            return 0;
        if (pending_.empty() && count < kWriteBufferSize)
            pendingStart_ = position_;
        // A write as large as the buffer or larger, with nothing pending, skips this block and
        // goes straight to the file.
        if (!pending_.empty() || count < kWriteBufferSize) {
            const size_t at = static_cast<size_t>(position_ - pendingStart_);
            // Grows only when the write passes the pending end: 10 bytes at 1020, with 50 pending
            // from 1000, just overwrite offsets 20 to 29.
            if (at + static_cast<size_t>(count) > pending_.size())
                pending_.resize(at + static_cast<size_t>(count));
            std::memcpy(pending_.data() + at, buffer, static_cast<size_t>(count));
            position_ += count;
            return count;
        }
    }
    const int64_t done = WriteAt(buffer, count, position_);
    position_ += done;
    return done;
}

int64_t CMappedFile::WriteMapped(const void* buffer, int64_t count) {
    const int64_t end = position_ + count;
    if (end > capacity_ && !Reserve(end)) {
        lastError_ = kShortWrite;
        AppendErrorText(path_ + L"\n" + SystemText(errno));
        return 0;
    }
    // Reserve also succeeds by giving up the map where the file system cannot reserve. Write then
    // takes the plain path and does not come back here, since mapWrites_ is off.
    if (!mapWrites_)
        return Write(buffer, count);
    std::memcpy(writeMap_ + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    if (end > diskLength_)
        diskLength_ = end;
    return count;
}

// Flushing comes last among the conditions, so nothing is pending once the map takes over: Read
// and GetBufferRoom do not look at the buffer in that mode.
int CMappedFile::MapForWriting() {
    if (mapWrites_)
        return 1;
    if (fd_ < 0 || readOnly_ || view_ != nullptr || files::IsOnRemovableMedium(hostPath_) || !FlushBuffer())
        return 0;
    struct stat info {};
    if (fstat(fd_, &info) != 0)
        return 0;
    // An empty file cannot be mapped. It starts with a null writeMap_ and capacity 0, and Reserve
    // makes the first map.
    if (info.st_size > 0) {
        void* map = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (map == MAP_FAILED)
            return 0;
        writeMap_ = static_cast<uint8_t*>(map);
    }
    capacity_ = info.st_size;
    diskLength_ = info.st_size;
    mapWrites_ = true;
    return 1;
}

// Makes room up to end, or leaves write mapping altogether, so callers must look at mapWrites_
// again after a true result. From capacity 4000000 and end 4000100 it asks for 5000000, from
// capacity 0 and end 10 for 262144, in both cases no more than kMaxFileSize.
bool CMappedFile::Reserve(int64_t end) {
    if (end > kMaxFileSize) {
        errno = EFBIG;
        return false;
    }
    // The blocks are taken on the disk before the map reaches them: a store into a hole the disk
    // cannot fill would end the program. A file size limit is met the same way, by the step.
    int64_t want = std::min(kMaxFileSize, std::max(end, capacity_ + std::max(kWriteMapStep, capacity_ / 4)));
    if (fallocate(fd_, 0, capacity_, want - capacity_) != 0) {
        if (errno == EOPNOTSUPP) // no reserving on this file system: plain writes take over
            return EndWriteMap();
        // The generous step may not fit on a nearly full disk where the bytes really needed still
        // do, so a second try asks for just those.
        want = end;
        if (fallocate(fd_, 0, capacity_, want - capacity_) != 0)
            return false;
    }
    // mremap may move the map, so no pointer into writeMap_ may be kept across a call that can
    // reserve.
    void* map = writeMap_ == nullptr
                    ? mmap(nullptr, static_cast<size_t>(want), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                    : mremap(writeMap_, static_cast<size_t>(capacity_), static_cast<size_t>(want), MREMAP_MAYMOVE);
    if (map == MAP_FAILED) {
        // The reserve the map could not take goes again; the old map still covers the old size.
        const int error = errno;
        const int cut = ftruncate(fd_, capacity_);
        (void)cut;
        // ftruncate may have changed errno, and WriteMapped turns it into the error text.
        errno = error;
        return false;
    }
    writeMap_ = static_cast<uint8_t*>(map);
    capacity_ = want;
    // The pages written so far leave the process's resident set; they stay in the page cache,
    // bound for the disk, and a later access maps them again.
    const int64_t page = sysconf(_SC_PAGESIZE);
    // Rounded down to whole pages: with pages of 4096 and a length of 10000, the first 8192 bytes
    // are let go and the page now being filled stays.
    const int64_t written = page > 0 ? diskLength_ / page * page : 0;
    if (written > 0)
        madvise(writeMap_, static_cast<size_t>(written), MADV_DONTNEED);
    return true;
}

// Unmaps, then cuts the file from its reserved size back to diskLength_. Write mapping is off
// afterwards even if the cut fails, which is the one case that returns false.
bool CMappedFile::EndWriteMap() {
    if (!mapWrites_)
        return true;
    if (writeMap_ != nullptr)
        munmap(writeMap_, static_cast<size_t>(capacity_));
    writeMap_ = nullptr;
    mapWrites_ = false;
    const bool cut = capacity_ == diskLength_ || ftruncate(fd_, diskLength_) == 0;
    capacity_ = 0;
    return cut;
}

void CMappedFile::SetWriteBuffering(bool on) {
    if (!on)
        FlushBuffer();
    buffered_ = on && fd_ >= 0 && !readOnly_;
    // Joined writes never exceed kWriteBufferSize, so with this room set aside the resize in Write
    // does not have to reallocate.
    if (buffered_ && pending_.capacity() < static_cast<size_t>(kWriteBufferSize))
        pending_.reserve(static_cast<size_t>(kWriteBufferSize));
}

int CMappedFile::FlushBuffer() {
    if (pending_.empty())
        return 1;
    const int64_t before = diskLength_;
    const int64_t count = static_cast<int64_t>(pending_.size());
    const int64_t done = WriteAt(pending_.data(), count, pendingStart_);
    // Emptied whether or not the write worked, so failed bytes are not tried again by the next
    // flush or by Close.
    pending_.clear();
    if (done == count)
        return 1;
    // Taken back: the file ends where it ended before, without a piece of what was buffered.
    if (diskLength_ > before && ftruncate(fd_, before) == 0)
        diskLength_ = before;
    return 0;
}

int64_t CMappedFile::GetBufferRoom() const {
    if (mapWrites_) // nothing is held back: every write is in the file at once
        return std::numeric_limits<int64_t>::max();
    if (!buffered_)
        return 0;
    return kWriteBufferSize - static_cast<int64_t>(pending_.size());
}

int64_t CMappedFile::GetLength() {
    if (fd_ < 0)
        return 0;
    if (mappedSize_ != 0)
        return mappedSize_;
    if (!readOnly_) {
        // Pending bytes count as written. They may also lie wholly inside the file, hence the
        // larger of the two: 50 bytes pending from 980 in a file of 1000 give 1030.
        const int64_t end = pending_.empty() ? 0 : pendingStart_ + static_cast<int64_t>(pending_.size());
        return end > diskLength_ ? end : diskLength_;
    }
    struct stat info {};
    return fstat(fd_, &info) == 0 ? info.st_size : 0;
}

// The buffer is flushed first, or a later flush could write old bytes past the new end. The
// position does not move.
int CMappedFile::SetLength(int64_t length) {
    if (fd_ < 0 || readOnly_ || view_ != nullptr || length < 0 || !FlushBuffer())
        return 0;
    if (mapWrites_ && length > capacity_ && !Reserve(length))
        return 0;
    // Tested a second time because Reserve may have ended the write map; the length is then set by
    // ftruncate below.
    if (mapWrites_) {
        // The file keeps its reserve; what is cut off reads as zeros, as past the end of a file.
        if (length < diskLength_)
            std::memset(writeMap_ + length, 0, static_cast<size_t>(diskLength_ - length));
        diskLength_ = length;
        return 1;
    }
    if (ftruncate(fd_, length) != 0)
        return 0;
    diskLength_ = length;
    return 1;
}

// The buffer has to reach the file before fsync, which only knows what the system already holds.
int CMappedFile::Flush() {
    return fd_ >= 0 && FlushBuffer() && fsync(fd_) == 0 ? 1 : 0;
}

int CMappedFile::Exists() const {
    struct stat info {};
    return !hostPath_.empty() && stat(hostPath_.c_str(), &info) == 0 ? 1 : 0;
}

// Removes the name only. A descriptor still open keeps the content reachable until Close.
int CMappedFile::DeleteFile() {
    return !hostPath_.empty() && ::unlink(hostPath_.c_str()) == 0 ? 1 : 0;
}

// The two must be different files, as the destination is emptied before the first read. A write
// that fails midway leaves the destination partly filled.
int CMappedFile::CopyContent(CMappedFile& source, CMappedFile& destination) {
    if (!source.Seek(0, 0, kBegin) && source.GetLength() != 0)
        return 0;
    if (!destination.ReopenTruncated())
        return 0;
    char block[2048];
    for (;;) {
        const int64_t got = source.Read(block, sizeof block);
        if (got <= 0)
            break;
        if (destination.Write(block, got) != got)
            return 0;
    }
    // With buffering on, the last blocks may still be pending, and only this flush shows whether
    // they could be written.
    return destination.FlushBuffer();
}
