// One file of the shapefile and dBASE classes. Files opened read-only without write sharing are
// read through a memory-mapped view that moves through the file in windows of MappingWindowSize
// bytes (1 MiB); every other open uses plain descriptor reads and writes. The view starts at a
// multiple of the allocation granularity (65,536, the handheld's value, kept so that views fall
// where they always did). Positions are 64-bit; a file above 2 GiB is refused when opened.
//
// Sharing flags are stored but not enforced: the host has no share modes. A CMappedFile belongs to
// one owner; the process-wide file-error text takes its own lock.
//
// A writable file can gather its writes in a buffer (SetWriteBuffering): writes that continue or
// overlap the buffered run join it, anything else (a write elsewhere, a read, a length change,
// Flush, Close) writes the buffer out first. A buffer that cannot be written whole is taken back:
// the bytes it added past the file's end are cut off again, so the file ends where it ended
// before, and the failure goes to the call that wrote it out. Its owner, which knows what the
// buffered bytes were, takes its own appends back too. The descriptor is the file's only writer
// while it is open.
//
// A writable file can instead take its writes through a shared map of the whole file
// (MapForWriting), for runs of small writes such as one record and its headers a fix: a write is
// a copy into the map, no system call, and in the file (the system's page cache) when it
// returns, so a killed process loses nothing it wrote. The file grows in steps reserved on the
// disk before a write lands in them: a full disk fails the write that needs the step, never a
// later store. Until Close cuts it back, the file may run on in zeros past the length its owner
// wrote (GetLength); the formats' headers say where their content ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMappedFile {
public:
    enum Origin { kBegin = 0, kCurrent = 1, kEnd = 2 };
    enum Error {
        kNoError = 0,
        kCloseFailed = 1,
        kCannotOpen = 2,
        kMissing = 3,
        kCannotCreate = 4,
        kBadSeek = 5,
        kShortRead = 6,
        kShortWrite = 7,
        kNotOpen = 8
    };
    static constexpr int64_t kAllocationGranularity = 65536;
    static constexpr int64_t kMaxFileSize = 2147483648LL; // 2 GiB
    static constexpr int64_t kWriteBufferSize = 65536;

    explicit CMappedFile(std::wstring devicePath);
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    int Open(bool readOnly, bool shareRead, bool shareWrite, bool noMapping, bool deleteOnClose);
    // Creates the file for reading and writing; with truncate an existing file is replaced,
    // without it an existing file fails with code 4.
    int Create(bool truncate, bool deleteOnClose);
    // 0 when buffered writes could not be written out (they are taken back).
    int Close();
    int ReopenTruncated();
    int Seek(int64_t offset, int64_t length, Origin origin);
    int64_t Read(void* buffer, int64_t count);
    int64_t Write(const void* buffer, int64_t count);
    int64_t GetLength();
    // Cuts or extends an open, writable, unmapped file to `length` bytes.
    int SetLength(int64_t length);
    int IsMapped() const { return view_ != nullptr ? 1 : 0; }
    // The byte at the position inside the view; null when not mapped.
    const uint8_t* GetCurrentAddress() const { return view_ != nullptr ? current_ : nullptr; }
    // Writes the buffer out and syncs the file to the disk.
    int Flush();
    // Writes of this writable file gather in a buffer from now on.
    void SetWriteBuffering(bool on);
    // Writes the buffered bytes out; 0 when they could not all be written (then they are taken
    // back, the error text tells, and nothing stays buffered).
    int FlushBuffer();
    // Forgets the buffered bytes.
    void DiscardBuffer() { pending_.clear(); }
    // Whether written bytes wait in the buffer, not yet in the file.
    bool HoldsWrites() const { return !pending_.empty(); }
    // How many more bytes a write at the end of the buffered run can add without writing it out.
    int64_t GetBufferRoom() const;
    // Writes of this writable file go through a shared map from now on (see above); 0, with
    // writes going on as before, for a file on a removable medium, whose map would fault when the
    // card is pulled, or one the system cannot map.
    int MapForWriting();
    int IsMappedForWriting() const { return mapWrites_ ? 1 : 0; }
    int Exists() const;
    int DeleteFile();
    int IsOpen() const { return fd_ >= 0 ? 1 : 0; }
    int IsWritable() const { return fd_ >= 0 && !readOnly_ ? 1 : 0; }

    int64_t GetPosition() const { return position_; }
    int GetLastError() const { return lastError_; }
    int64_t GetViewOffset() const { return viewOffset_; }
    int64_t GetViewSize() const { return viewSize_; }
    const std::wstring& GetPath() const { return path_; }
    // The host path the device path maps to; empty when it leaves the device root.
    const std::string& GetHostPath() const { return hostPath_; }

    // Copies the source (from its start) over the destination, which is reopened truncated,
    // in blocks of 2,048 bytes; 1 when every byte was copied.
    static int CopyContent(CMappedFile& source, CMappedFile& destination);

private:
    bool MapView(int64_t offset, int64_t size);
    void Unmap();
    // Writes `count` bytes at `offset`; the bytes written. A failure is noted in the error text.
    int64_t WriteAt(const void* buffer, int64_t count, int64_t offset);
    int64_t WriteMapped(const void* buffer, int64_t count);
    // Grows the file and its write map to hold at least `end` bytes; false when the disk has no
    // room for them (nothing changes then).
    bool Reserve(int64_t end);
    // Back to plain writes: the map goes and the file is cut to its written length.
    bool EndWriteMap();

    std::wstring path_;
    std::string hostPath_;
    int lastError_ = 0;
    int fd_ = -1;
    uint8_t* view_ = nullptr;
    uint8_t* current_ = nullptr;
    int64_t position_ = -1;
    int64_t mappedSize_ = 0;
    bool deleteOnClose_ = false;
    int64_t viewSize_ = 0; // 0: the view runs to the end of the file
    int64_t viewOffset_ = 0;
    int64_t viewLength_ = 0; // bytes actually mapped
    bool readOnly_ = true;
    bool shareRead_ = false;
    bool shareWrite_ = false;
    int64_t diskLength_ = 0; // of a writable file: its length without the buffered bytes
    bool buffered_ = false;
    std::vector<uint8_t> pending_;
    int64_t pendingStart_ = 0;
    bool mapWrites_ = false;
    uint8_t* writeMap_ = nullptr; // null while the file is empty
    int64_t capacity_ = 0;        // the file's size on the disk while mapped for writing
};

// The size of the moving view; 0 maps nothing. Only tests and fuzz targets change it.
int64_t MappingWindowSize();
void SetMappingWindowSize(int64_t bytes);

// The texts of every failed write of this run, oldest first.
std::wstring FileErrorText();
void ClearFileErrorText();

// Shows the message of a view that could not be mapped (text, title "MapViewOfFile"). The map
// layer model installs the program's message box; without one the failure is only returned.
using MapViewFailureHandler = void (*)(const std::wstring& text, const std::wstring& title);
void SetMapViewFailureHandler(MapViewFailureHandler handler);
