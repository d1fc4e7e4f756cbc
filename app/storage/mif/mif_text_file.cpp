/*
 * Reads and writes the text files of a pair through one handle with two independent positions.
 * Lines are read through the stdio stream, while written bytes gather in pending_ and go out by
 * pwrite at handedEnd_, the end of what the system already has. WriteLine and Write only fill the
 * buffer, and HandOver empties it when a new file's buffer is large enough, on Flush or on Close.
 * WriteOffset counts the buffered bytes too, so a record's offset is known before the record
 * reaches the file.
 */
#include "app/storage/mif/mif_text_file.h"

#include <cpl_conv.h>
#include <cpl_port.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"

namespace {

constexpr size_t kHandOverBytes = 64 * 1024;

// Upper case, since MifFirstWord raises the word it is compared with. COLLECTION is absent because
// IsObjectLine handles it apart.
const char* const kObjectWords[] = {"NONE", "POINT", "LINE",      "PLINE",   "REGION",    "ARC",
                                    "TEXT", "RECT",  "ROUNDRECT", "ELLIPSE", "MULTIPOINT"};

} // namespace

std::string MifFirstWord(const char* line) {
    std::string word;
    if (line == nullptr)
        return word;
    while (*line == ' ' || *line == '\t')
        ++line;
    for (; *line != '\0' && *line != ' ' && *line != '\t'; ++line)
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(*line)));
    return word;
}

// Returns 0, or -1 on failure or while a file is still open. Appending needs "a+" in either case;
// a plain "a" is refused.
int MifTextFile::Open(const char* path, const char* access) {
    if (file_ != nullptr || path == nullptr || access == nullptr)
        return -1;
    const char* mode = nullptr;
    if (EQUALN(access, "a+", 2)) {
        access_ = kAppend;
        mode = "a+b";
    } else if (access[0] == 'r' || access[0] == 'R') {
        access_ = kRead;
        mode = "rb";
    } else if (access[0] == 'w' || access[0] == 'W') {
        access_ = kWrite;
        mode = "wb";
    } else {
        return -1;
    }
    file_ = files::OpenFile(text::AnsiToWide(path), mode);
    if (file_ == nullptr)
        return -1;
    struct stat status {};
    if (access_ == kAppend && ::fstat(fileno(file_), &status) != 0) {
        std::fclose(file_);
        file_ = nullptr;
        return -1;
    }
    handedEnd_ = access_ == kAppend ? static_cast<int64_t>(status.st_size) : 0;
    pending_.clear();
    // A file that ends within a line (one written by hand) gets a line end before what is appended.
    char last = '\n';
    // pread leaves the stream's position alone. The line end is only noted here, so opening a file
    // without appending does not change it.
    lineEndDue_ = handedEnd_ > 0 && ::pread(fileno(file_), &last, 1, static_cast<off_t>(handedEnd_ - 1)) == 1 &&
                  last != '\n' && last != '\r';
    path_ = path;
    eof_ = false;
    hasLine_ = false;
    pendingParts_ = 0;
    return 0;
}

// The result of the last hand-over is not passed on; a caller that needs it calls Flush first.
void MifTextFile::Close() {
    if (file_ != nullptr) {
        HandOver();
        std::fclose(file_);
        file_ = nullptr;
        // The line buffer is per thread; free it so that no reader keeps it alive.
        CPLReadLine(nullptr);
    }
    path_.clear();
    hasLine_ = false;
    eof_ = false;
}

const char* MifTextFile::ReadLine() {
    if (file_ == nullptr || access_ == kWrite)
        return nullptr;
    // Taken before the read, so that currentOffset_ is where the line starts.
    const int64_t start = Tell();
    const char* line = CPLReadLine(file_);
    if (line == nullptr) {
        eof_ = true;
        hasLine_ = false;
        return nullptr;
    }
    // Copied because the next CPLReadLine on this thread, for whichever file, reuses its buffer.
    current_.assign(line);
    currentOffset_ = start;
    hasLine_ = true;
    return current_.c_str();
}

const char* MifTextFile::GetCurrentLine() const {
    if (file_ == nullptr || access_ == kWrite || !hasLine_)
        return nullptr;
    return current_.c_str();
}

int MifTextFile::Rewind() {
    pendingParts_ = 0;
    if (file_ == nullptr || access_ == kWrite)
        return -1;
    std::rewind(file_);
    eof_ = false;
    hasLine_ = false;
    return 0;
}

bool MifTextFile::WriteLine(const char* format, ...) {
    if (file_ == nullptr || (access_ != kWrite && access_ != kAppend))
        return false;
    va_list args;
    va_start(args, format);
    std::string line = text::FormatV(format, args);
    va_end(args);
    line += "\r\n";
    return Write(line);
}

// When appending, true means only that the bytes are buffered; a failed write shows in Flush.
bool MifTextFile::Write(const std::string& bytes) {
    if (file_ == nullptr || (access_ != kWrite && access_ != kAppend))
        return false;
    if (lineEndDue_) {
        pending_ += "\r\n";
        lineEndDue_ = false;
    }
    pending_ += bytes;
    // Appends are handed over whole by their caller; a new file in passes.
    return access_ != kWrite || pending_.size() < kHandOverBytes || HandOver();
}

// pwrite may take only part of the bytes, hence the loop. On failure the rest is dropped, but
// handedEnd_ keeps what went out: with 100 bytes pending at 500 and an error after 60, it is 560,
// and Truncate(500) removes the fragment.
bool MifTextFile::HandOver() {
    size_t done = 0;
    while (done < pending_.size()) {
        // At the tracked end: no seek, and the read position stays where reading left it.
        const ssize_t n =
            ::pwrite(fileno(file_), pending_.data() + done, pending_.size() - done, static_cast<off_t>(handedEnd_));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            pending_.clear();
            return false;
        }
        done += static_cast<size_t>(n);
        handedEnd_ += n;
    }
    pending_.clear();
    return true;
}

bool MifTextFile::Flush(bool toDisk) {
    if (file_ == nullptr)
        return false;
    if (!HandOver())
        return false;
    return !toDisk || ::fsync(fileno(file_)) == 0;
}

bool MifTextFile::Truncate(int64_t size) {
    if (file_ == nullptr || size < 0)
        return false;
    // A cut within the buffer leaves the file untouched: with handedEnd_ 1000 and 200 bytes
    // pending, Truncate(1100) keeps 100 of them, while Truncate(900) drops all and shortens the
    // file.
    if (size >= handedEnd_ && static_cast<size_t>(size - handedEnd_) <= pending_.size()) {
        pending_.resize(static_cast<size_t>(size - handedEnd_));
        return true;
    }
    pending_.clear();
    std::clearerr(file_);
    const bool cut = ::ftruncate(fileno(file_), static_cast<off_t>(size)) == 0;
    if (cut)
        handedEnd_ = size;
    return cut;
}

int64_t MifTextFile::WriteOffset() const {
    if (file_ == nullptr || access_ == kRead)
        return -1;
    // An owed line end counts as 2 bytes: for a file of 500 bytes ending within a line, the next
    // record starts at 502.
    return handedEnd_ + static_cast<int64_t>(pending_.size()) + (lineEndDue_ ? 2 : 0);
}

void MifTextFile::SetTransform(double xMultiplier, double yMultiplier, double xDisplacement, double yDisplacement) {
    xMultiplier_ = xMultiplier;
    yMultiplier_ = yMultiplier;
    xDisplacement_ = xDisplacement;
    yDisplacement_ = yDisplacement;
}

bool MifTextFile::IsObjectLine(const char* line) {
    const std::string word = MifFirstWord(line);
    if (word.empty())
        return false;
    for (const char* object : kObjectWords)
        if (word == object)
            return true;
    if (word == "COLLECTION") {
        const char* rest = line;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        rest += std::strlen("COLLECTION");
        const int parts = text::Atoi(rest);
        // "COLLECTION 2" announces 2 parts; without a positive count 3 are assumed. The line
        // itself still returns false, as the objects are the parts that follow.
        pendingParts_ = parts > 0 ? parts : 3;
    }
    return false;
}

int64_t MifTextFile::Tell() const {
    if (file_ == nullptr)
        return -1;
    return static_cast<int64_t>(ftello(file_));
}

// Moves only the read position; GetCurrentLine keeps giving the line read before.
int MifTextFile::Seek(int64_t offset, int origin) {
    if (file_ == nullptr || access_ == kWrite)
        return -1;
    if (fseeko(file_, static_cast<off_t>(offset), origin) != 0)
        return -1;
    eof_ = false;
    return 0;
}
