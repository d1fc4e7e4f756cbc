// One text file of a MIF/MID pair: the ".mif" with the header and the objects, or the ".mid" with
// one attribute record a line. Files are opened in binary mode so that Tell gives byte offsets;
// lines are written with CR LF and read through CPLReadLine (LF, CR LF or a lone CR), whole
// whatever their length.
//
// Written bytes gather in the file's own buffer and reach the system in one write(2) at Flush (a
// new file's also whenever 64 KiB are waiting), at the end the file had when opened plus what was
// handed over since: an append costs one system call a file and no seek.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class MifTextFile {
public:
    enum Access { kRead = 0, kWrite = 1, kAppend = 3 };

    MifTextFile() = default;
    MifTextFile(const MifTextFile&) = delete;
    MifTextFile& operator=(const MifTextFile&) = delete;
    ~MifTextFile() { Close(); }

    // Access "a+" (read and append), "r" or "w", compared without regard to case; the path is a
    // device path in the ANSI code page. 0, or -1 when already open, for another access or when
    // the file cannot be opened.
    int Open(const char* path, const char* access);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    int GetAccess() const { return access_; }
    const std::string& GetPath() const { return path_; }

    // The next line without its line end, kept as the current line; null at the end of the file
    // and in write access.
    const char* ReadLine();
    const char* GetCurrentLine() const;
    // Byte offset at which the current line starts.
    int64_t GetCurrentLineOffset() const { return currentOffset_; }
    bool IsEof() const { return eof_; }
    // Clears the pending collection parts; back to the start (0), or -1 in write access.
    int Rewind();

    // Writes the formatted text (C locale) followed by CR LF; false when the write failed.
    bool WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes raw bytes; false when handing a full buffer over failed.
    bool Write(const std::string& bytes);
    // Hands the waiting bytes to the system, and the file to disk when asked; false on a write
    // error (the bytes that did not reach the file are dropped).
    bool Flush(bool toDisk);
    // Cuts the file back to `size` bytes, written or waiting (undoing a failed append).
    bool Truncate(int64_t size);
    // The offset the next written byte gets; -1 without a file or in read access.
    int64_t WriteOffset() const;

    void SetTransform(double xMultiplier, double yMultiplier, double xDisplacement, double yDisplacement);
    double TransformX(double x) const { return x * xMultiplier_ + xDisplacement_; }
    double TransformY(double y) const { return y * yMultiplier_ + yDisplacement_; }
    // The inverse, for writing into a pair that declares a transform.
    double UntransformX(double x) const { return (x - xDisplacement_) / xMultiplier_; }
    double UntransformY(double y) const { return (y - yDisplacement_) / yMultiplier_; }

    void SetDelimiter(const std::string& delimiter) { delimiter_ = delimiter; }
    const std::string& GetDelimiter() const { return delimiter_; }

    // True when the line's first word names an object; a COLLECTION line sets the pending part
    // count (the number behind the word, 3 when it is missing or 0) and is no object line.
    bool IsObjectLine(const char* line);
    int GetPendingParts() const { return pendingParts_; }
    void SetPendingParts(int parts) { pendingParts_ = parts; }

    void SaveLine(const char* line) { saved_ = line != nullptr ? line : ""; }
    const char* GetSavedLine() const { return saved_.c_str(); }

    // The offset of the next byte read.
    int64_t Tell() const;
    // -1 without a file or in write access, else 0.
    int Seek(int64_t offset, int origin);

private:
    bool HandOver();

    FILE* file_ = nullptr;
    std::string pending_; // written, not yet handed to the system
    int64_t handedEnd_ = 0;
    bool lineEndDue_ = false;
    std::string path_;
    int access_ = kRead;
    bool eof_ = false;
    bool hasLine_ = false;
    std::string current_;
    int64_t currentOffset_ = 0;
    std::string saved_;
    std::string delimiter_ = "\t";
    double xMultiplier_ = 1, yMultiplier_ = 1, xDisplacement_ = 0, yDisplacement_ = 0;
    int pendingParts_ = 0;
};

// The object words of a MIF file, and the first word of a line (after blanks and tabs) in upper case.
std::string MifFirstWord(const char* line);
