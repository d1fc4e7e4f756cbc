#include "app/storage/mif/mif_text_file.h"

#include <cpl_conv.h>
#include <cpl_port.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"
#include "platform/text/parse.h"

namespace {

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
    path_ = path;
    eof_ = false;
    hasLine_ = false;
    pendingParts_ = 0;
    return 0;
}

void MifTextFile::Close() {
    if (file_ != nullptr) {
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
    const int64_t start = Tell();
    const char* line = CPLReadLine(file_);
    if (line == nullptr) {
        eof_ = true;
        hasLine_ = false;
        return nullptr;
    }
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

bool MifTextFile::Write(const std::string& bytes) {
    if (file_ == nullptr || (access_ != kWrite && access_ != kAppend))
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool MifTextFile::Flush(bool toDisk) {
    if (file_ == nullptr)
        return false;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        return false;
    return !toDisk || ::fsync(fileno(file_)) == 0;
}

bool MifTextFile::Truncate(int64_t size) {
    if (file_ == nullptr)
        return false;
    std::fflush(file_);
    std::clearerr(file_);
    const bool cut = ::ftruncate(fileno(file_), static_cast<off_t>(size)) == 0;
    std::fseek(file_, 0, SEEK_END);
    return cut;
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
        pendingParts_ = parts > 0 ? parts : 3;
    }
    return false;
}

int64_t MifTextFile::Tell() const {
    if (file_ == nullptr)
        return -1;
    return static_cast<int64_t>(ftello(file_));
}

int MifTextFile::Seek(int64_t offset, int origin) {
    if (file_ == nullptr || access_ == kWrite)
        return -1;
    if (fseeko(file_, static_cast<off_t>(offset), origin) != 0)
        return -1;
    eof_ = false;
    return 0;
}
