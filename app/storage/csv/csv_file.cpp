#include "app/storage/csv/csv_file.h"

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"

#include <cstdlib>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

bool CsvFile::Open(const std::wstring& path, const char* mode) {
    Close();
    const std::string binary = std::string(mode) + "b";
    file_ = files::OpenFile(path, binary.c_str());
    readAt_ = 0;
    return file_ != nullptr;
}

void CsvFile::Close() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    std::free(lineBuffer_);
    lineBuffer_ = nullptr;
    lineCapacity_ = 0;
}

int64_t CsvFile::Size() {
    if (file_ == nullptr || fseeko(file_, 0, SEEK_END) != 0)
        return -1;
    return ftello(file_);
}

bool CsvFile::EndsWithLineFeed() {
    const int64_t size = Size();
    if (size <= 0)
        return size == 0;
    if (fseeko(file_, size - 1, SEEK_SET) != 0)
        return false;
    return std::fgetc(file_) == '\n';
}

bool CsvFile::EnsureLineFeed() {
    if (file_ == nullptr)
        return false;
    if (Size() < 0)
        return false;
    return EndsWithLineFeed() || WriteBytes("\r\n");
}

bool CsvFile::Write(const std::wstring& text) {
    return WriteBytes(files::ToAnsiTextBytes(text::WideToAnsi(text)));
}

bool CsvFile::WriteBytes(const std::string& bytes) {
    if (file_ == nullptr || fseeko(file_, 0, SEEK_END) != 0)
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool CsvFile::Flush(bool sync) {
    if (file_ == nullptr || std::fflush(file_) != 0)
        return false;
    return !sync || fsync(fileno(file_)) == 0;
}

bool CsvFile::Seek(int64_t offset) {
    if (file_ == nullptr || fseeko(file_, offset, SEEK_SET) != 0)
        return false;
    readAt_ = offset;
    return true;
}

bool CsvFile::ReadLine(std::string& bytes, int64_t& offset, bool* ended) {
    if (file_ == nullptr)
        return false;
    const ssize_t n = getline(&lineBuffer_, &lineCapacity_, file_);
    if (n <= 0)
        return false;
    offset = readAt_;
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
