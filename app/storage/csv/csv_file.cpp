/*
 * Keeps a line-based text file open as one binary stdio stream and tracks its length, closing byte
 * and read position in members instead of asking the file. Open fills that state, every append
 * goes through WriteBytes, which updates it, and CutBack or Close resets it. Reads need Seek
 * before the first ReadLine and again after any write, because writing_ and readAt_ decide whether
 * the stream position can be used.
 */
#include "app/storage/csv/csv_file.h"

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

#include <cstdlib>
#include <stdio_ext.h>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

bool CsvFile::Open(const std::wstring& path, const char* mode) {
    Close();
    const std::string binary = std::string(mode) + "b";
    file_ = files::OpenFile(path, binary.c_str());
    if (file_ == nullptr)
        return false;
    if (fseeko(file_, 0, SEEK_END) != 0 || (size_ = ftello(file_)) < 0) {
        Close();
        return false;
    }
    endsWithFeed_ = true;
    if (size_ > 0) {
        if (fseeko(file_, size_ - 1, SEEK_SET) != 0) {
            Close();
            return false;
        }
        // Only the last byte is looked at, so a file ending in a bare LF counts as closed just
        // like one ending in CR LF.
        endsWithFeed_ = std::fgetc(file_) == '\n';
    }
    readOnly_ = std::string_view(mode) == "r";
    writing_ = false;
    readAt_ = -1;
    return true;
}

bool CsvFile::CutBack(const End& end) {
    if (file_ == nullptr)
        return false;
    // Buffered bytes have to go before the file is cut: a later flush would otherwise append the
    // rest of the failed record behind the restored end.
    __fpurge(file_);
    clearerr(file_);
    if (ftruncate(fileno(file_), end.size) != 0)
        return false;
    size_ = end.size;
    endsWithFeed_ = end.endsWithFeed;
    writing_ = false;
    readAt_ = -1;
    return true;
}

// Can be called on a closed file; Open relies on that when it starts and when it fails.
void CsvFile::Close() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
    endsWithFeed_ = true;
    std::free(lineBuffer_);
    lineBuffer_ = nullptr;
    lineCapacity_ = 0;
}

bool CsvFile::EnsureLineFeed() {
    return file_ != nullptr && (endsWithFeed_ || WriteBytes("\r\n"));
}

bool CsvFile::Write(const std::wstring& text) {
    return WriteBytes(files::ToAnsiTextBytes(text::WideToAnsi(text)));
}

bool CsvFile::WriteBytes(const std::string& bytes) {
    if (file_ == nullptr)
        return false;
    // A write after a read needs a positioning call; every write lands at the end anyway ("a").
    if (!writing_ && fseeko(file_, 0, SEEK_END) != 0)
        return false;
    writing_ = true;
    readAt_ = -1;
    if (bytes.empty())
        return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return false;
    size_ += static_cast<int64_t>(bytes.size());
    endsWithFeed_ = bytes.back() == '\n';
    return true;
}

bool CsvFile::Flush(bool sync) {
    if (file_ == nullptr || std::fflush(file_) != 0)
        return false;
    return !sync || fsync(fileno(file_)) == 0;
}

bool CsvFile::Seek(int64_t offset) {
    if (file_ == nullptr)
        return false;
    if (!writing_ && readAt_ == offset)
        return true; // already there: keep the read buffer
    // After a write this call also flushes the buffered bytes, so an appended record can be read
    // back at once.
    if (fseeko(file_, offset, SEEK_SET) != 0) {
        readAt_ = -1;
        return false;
    }
    writing_ = false;
    readAt_ = offset;
    return true;
}

bool CsvFile::ReadLine(std::string& bytes, int64_t& offset, bool* ended) {
    if (file_ == nullptr || writing_ || readAt_ < 0)
        return false;
    const ssize_t n = getline(&lineBuffer_, &lineCapacity_, file_);
    if (n <= 0) {
        readAt_ = -1; // at the end, or lost: the next read positions again
        return false;
    }
    offset = readAt_;
    // n counts the line end too: "1,2" with CR LF at offset 40 gives n = 5, so the next line
    // starts at 45 although only 3 bytes are returned.
    readAt_ += n;
    std::string_view line(lineBuffer_, static_cast<size_t>(n));
    const bool feed = line.back() == '\n';
    if (feed) {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
    }
    if (ended != nullptr)
        *ended = feed;
    bytes.assign(line);
    return true;
}

bool CsvFile::ReadLineAt(int64_t offset, std::string& bytes, bool* ended) {
    int64_t at = 0;
    return Seek(offset) && ReadLine(bytes, at, ended);
}

std::wstring CsvFile::Decode(const std::string& bytes, size_t maxChars) {
    std::wstring text = text::AnsiToWide(bytes);
    if (text.size() > maxChars)
        text.resize(maxChars);
    return text;
}
