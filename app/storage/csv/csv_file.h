// The text file under a CSV storage: ANSI text with CR LF line ends, as office tools and GDAL
// read CSV. The file is opened in binary so that every record offset is the exact byte offset of
// its line, which the stream positions of a translating text stream are not; the line-end rule of
// the ANSI text mode (CR LF written for each line end, a CR before LF dropped on reading) is
// applied here.
//
// Opened for reading and appending ("a+"): every write goes to the end of the file, reads go
// anywhere. The storage is the file's only writer, so its size and whether it ends with a line
// feed are kept here instead of being asked of the file at every append. Not locked: the storage
// that owns it serialises its use.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CsvFile {
public:
    CsvFile() = default;
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
    ~CsvFile() { Close(); }

    // Opens a device path: "a+" to read and append, "r" to read only. False when it cannot.
    bool Open(const std::wstring& path, const char* mode);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The file's size in bytes; -1 when it is not open.
    int64_t Size() const { return file_ != nullptr ? size_ : -1; }
    // Whether the last byte is a line feed; true for an empty file, which needs none.
    bool EndsWithLineFeed() const { return endsWithFeed_; }
    // Writes a line end unless the file is empty or already ends with one.
    bool EnsureLineFeed();
    // Appends text in the ANSI code page, each "\n" as CR LF.
    bool Write(const std::wstring& text);
    // Appends bytes unchanged.
    bool WriteBytes(const std::string& bytes);
    // Flushes the stream; with `sync` also the file to the disk.
    bool Flush(bool sync = false);
    // Whether it was opened to read only.
    bool IsReadOnly() const { return readOnly_; }

    // Where the file ends now; CutBack returns it there after a failed append, dropping whatever
    // part of the append reached the file or still waits in the stream's buffer.
    struct End {
        int64_t size = 0;
        bool endsWithFeed = true;
    };
    End GetEnd() const { return {size_, endsWithFeed_}; }
    bool CutBack(const End& end);

    // Reads the line at a byte offset without its line end into `bytes` (undecoded); `ended` tells
    // whether a line feed closed it. False at the end of the file or on an error.
    bool ReadLineAt(int64_t offset, std::string& bytes, bool* ended = nullptr);
    // Sequential reading: Seek, then ReadLine reads the next line and gives its offset.
    bool Seek(int64_t offset);
    bool ReadLine(std::string& bytes, int64_t& offset, bool* ended = nullptr);

    // ANSI bytes of a line as wide text, cut to `maxChars` characters.
    static std::wstring Decode(const std::string& bytes, size_t maxChars);

private:
    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
    bool endsWithFeed_ = true;
    bool readOnly_ = false;
    bool writing_ = false; // the last operation wrote: a read must reposition first, and vice versa
    int64_t readAt_ = -1;  // byte offset of the next sequential read; -1 when unknown
    char* lineBuffer_ = nullptr;
    size_t lineCapacity_ = 0;
};
