/*
 * Reads and writes device files as binary, ANSI text or UTF-16LE text. The whole-file helpers all
 * pass through ReadHostFile and WriteHostFile and convert line ends in memory. OpenFile instead
 * returns a stream: a binary one sits directly on the descriptor, while a text one goes through
 * fopencookie, with a TextStream as the cookie that ReadText, WriteText, SeekText and CloseText
 * share. Once a stream is returned it owns the descriptor, and closing the stream releases both.
 */
#include "platform/files/file_modes.h"

#include "platform/files/device_root.h"
#include "platform/files/posix_io.h"
#include "platform/text/code_page.h"
#include "platform/text/utf16.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace files {

namespace {

bool ReadHostFile(const std::wstring& devicePath, std::string& bytes) {
    std::string host;
    if (!ToHostPath(devicePath, host))
        return false;
    UniqueFile file(std::fopen(host.c_str(), "rb"));
    if (!file)
        return false;
    // Collected apart from the caller's string, which keeps its old value on failure.
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        data.append(buffer, n);
    if (std::ferror(file.get()))
        return false; // a folder opened as a file, or a read error: no partial content
    bytes = std::move(data);
    return true;
}

bool WriteHostFile(const std::wstring& devicePath, const std::string& bytes) {
    std::string host;
    return ToHostPath(devicePath, host) && WriteFileAtomically(host, bytes);
}

// The text-mode stream: the host file descriptor, raw bytes read but not yet given out, and a CR
// held back until the next byte shows whether it ends a line.
struct TextStream {
    int fd = -1;
    std::string raw;
    size_t rawAt = 0;
    bool heldCarriageReturn = false;

    // How far the descriptor is ahead of what the reader was given. With 4096 bytes read, rawAt at
    // 10 and a CR held, that is 4086 + 1 = 4087; the held CR counts because rawAt has already
    // passed it.
    size_t Unconsumed() const { return raw.size() - rawAt + (heldCarriageReturn ? 1 : 0); }
};

// Drops a CR only when LF follows, even when the two fall into different reads or calls, since the
// held CR stays in the stream. "a\r\nb" comes out as "a\nb". In "\r\r\n" the second CR releases
// the first and is then held itself, giving "\r\n".
ssize_t ReadText(void* cookie, char* buffer, size_t size) {
    auto* stream = static_cast<TextStream*>(cookie);
    size_t produced = 0;
    while (produced < size) {
        if (stream->rawAt == stream->raw.size()) {
            // Returning 0 would mean end of file to stdio, so a chunk that held only a CR and
            // produced nothing must lead to another read.
            if (produced > 0)
                break; // give what there is rather than wait on a pipe or a port
            stream->raw.resize(4096);
            stream->rawAt = 0;
            ssize_t n = read(stream->fd, stream->raw.data(), stream->raw.size());
            if (n < 0 && errno == EINTR) {
                // The buffer was grown to 4096 before the read; emptying it brings rawAt and the
                // size back to equal, so those filler bytes are never given out as data.
                stream->raw.clear();
                continue;
            }
            if (n < 0) {
                stream->raw.clear();
                return -1;
            }
            stream->raw.resize(static_cast<size_t>(n));
            if (n == 0) {
                if (stream->heldCarriageReturn) {
                    stream->heldCarriageReturn = false;
                    buffer[produced++] = '\r'; // a CR at the very end is no line end
                }
                break;
            }
            continue;
        }
        char c = stream->raw[stream->rawAt];
        if (stream->heldCarriageReturn) {
            stream->heldCarriageReturn = false;
            if (c != '\n') {
                buffer[produced++] = '\r'; // a lone CR stays; c is looked at again
                continue;
            }
        } else if (c == '\r') {
            stream->heldCarriageReturn = true;
            ++stream->rawAt;
            continue;
        }
        buffer[produced++] = c;
        ++stream->rawAt;
    }
    return static_cast<ssize_t>(produced);
}

ssize_t WriteText(void* cookie, const char* buffer, size_t size) {
    auto* stream = static_cast<TextStream*>(cookie);
    std::string raw = ToAnsiTextBytes(std::string_view(buffer, size));
    // A partial line end cannot be reported as a count of the caller's bytes: all or an error.
    return WriteAll(stream->fd, raw.data(), raw.size()) ? static_cast<ssize_t>(size) : -1;
}

int SeekText(void* cookie, off64_t* offset, int whence) {
    auto* stream = static_cast<TextStream*>(cookie);
    off64_t wanted = *offset;
    // With 4087 bytes unconsumed, a relative seek of 0 moves the descriptor back by 4087, to where
    // the reader really is.
    if (whence == SEEK_CUR)
        wanted -= static_cast<off64_t>(stream->Unconsumed()); // the descriptor is ahead of the reader
    off64_t at = lseek64(stream->fd, wanted, whence);
    if (at < 0)
        return -1;
    // Buffered bytes and a held CR belong to the old position. They are dropped only after lseek64
    // succeeds, so a failed seek loses no data.
    stream->raw.clear();
    stream->rawAt = 0;
    stream->heldCarriageReturn = false;
    *offset = at;
    return 0;
}

// Runs when the stream is closed and ends the life of the TextStream that OpenFile allocated.
int CloseText(void* cookie) {
    auto* stream = static_cast<TextStream*>(cookie);
    int result = close(stream->fd);
    delete stream;
    return result;
}

struct ParsedMode {
    int flags = 0;
    std::string streamMode; // the mode without "b"/"t", as fopen and fopencookie take it
    bool binary = false;
};

// The first character picks the access; the rest may come in any order, so "rb+" and "r+b" both
// give O_RDWR and the stream mode "r+". A "t" is accepted without effect, and "b" wins when both
// are given.
bool ParseMode(const char* mode, ParsedMode& parsed) {
    if (mode == nullptr || mode[0] == '\0')
        return false;
    bool plus = false;
    for (const char* c = mode + 1; *c; ++c) {
        if (*c == '+')
            plus = true;
        else if (*c == 'b')
            parsed.binary = true;
        else if (*c != 't')
            return false;
    }
    switch (mode[0]) {
    case 'r':
        parsed.flags = plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    parsed.streamMode = std::string(1, mode[0]) + (plus ? "+" : "");
    return true;
}

} // namespace

bool ReadBinaryFile(const std::wstring& devicePath, std::string& bytes) {
    return ReadHostFile(devicePath, bytes);
}

bool WriteBinaryFile(const std::wstring& devicePath, std::string_view bytes) {
    return WriteHostFile(devicePath, std::string(bytes));
}

std::string ToAnsiTextBytes(std::string_view text) {
    std::string bytes;
    // Room for one line end in 16 characters, only an estimate; the string grows when there are
    // more.
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // A CR already in the text is not taken into account: "a\r\n" is written as "a\r\r\n",
        // which FromAnsiTextBytes turns back into "a\r\n".
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::string FromAnsiTextBytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return text;
}

bool ReadAnsiTextFile(const std::wstring& devicePath, std::string& text) {
    std::string bytes;
    if (!ReadHostFile(devicePath, bytes))
        return false;
    text = FromAnsiTextBytes(bytes);
    return true;
}

bool WriteAnsiTextFile(const std::wstring& devicePath, std::string_view text) {
    return WriteHostFile(devicePath, ToAnsiTextBytes(text));
}

bool ReadAnsiTextFile(const std::wstring& devicePath, std::wstring& text) {
    std::string bytes;
    if (!ReadAnsiTextFile(devicePath, bytes))
        return false;
    text = text::AnsiToWide(bytes);
    return true;
}

bool WriteAnsiTextFile(const std::wstring& devicePath, std::wstring_view text, bool* defaultUsed) {
    return WriteAnsiTextFile(devicePath, text::WideToAnsi(text, '?', defaultUsed));
}

std::string ToWideTextBytes(std::wstring_view text, bool byteOrderMark) {
    std::wstring withLineEnds;
    withLineEnds.reserve(text.size() + text.size() / 16);
    for (wchar_t c : text) {
        // Line ends are added before encoding, so that the CR becomes a full two-byte unit: "\n"
        // ends up as 0D 00 0A 00.
        if (c == L'\n')
            withLineEnds += L'\r';
        withLineEnds += c;
    }
    std::string bytes = byteOrderMark ? std::string("\xFF\xFE", 2) : std::string();
    return bytes + text::WideToUtf16Le(withLineEnds);
}

std::wstring FromWideTextBytes(std::string_view bytes, bool* hadByteOrderMark) {
    bool bom = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    // Set to false as well when no mark is found, but ReadWideTextFile leaves it untouched when
    // the file cannot be read.
    if (hadByteOrderMark)
        *hadByteOrderMark = bom;
    // Decoding comes before the line-end step because raw bytes can mislead: the single character
    // U+0A0D is stored as 0D 0A.
    std::wstring decoded = text::Utf16LeToWide(bom ? bytes.substr(2) : bytes);
    std::wstring text;
    text.reserve(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i)
        if (!(decoded[i] == L'\r' && i + 1 < decoded.size() && decoded[i + 1] == L'\n'))
            text += decoded[i];
    return text;
}

bool ReadWideTextFile(const std::wstring& devicePath, std::wstring& text, bool* hadByteOrderMark) {
    std::string bytes;
    if (!ReadHostFile(devicePath, bytes))
        return false;
    text = FromWideTextBytes(bytes, hadByteOrderMark);
    return true;
}

bool WriteWideTextFile(const std::wstring& devicePath, std::wstring_view text, bool byteOrderMark) {
    return WriteHostFile(devicePath, ToWideTextBytes(text, byteOrderMark));
}

FILE* OpenFile(const std::wstring& devicePath, const char* mode) {
    ParsedMode parsed;
    std::string host;
    // Both checks come before open, so a bad mode can neither create nor empty a file.
    if (!ParseMode(mode, parsed) || !ToHostPath(devicePath, host))
        return nullptr;
    int fd = open(host.c_str(), parsed.flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    // A folder can be opened read-only without an error, so it has to be turned away here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    if (parsed.binary) {
        FILE* file = fdopen(fd, parsed.streamMode.c_str());
        if (file == nullptr)
            close(fd);
        return file;
    }
    auto* stream = new TextStream;
    stream->fd = fd;
    cookie_io_functions_t io{ReadText, WriteText, SeekText, CloseText};
    FILE* file = fopencookie(stream, parsed.streamMode.c_str(), io);
    // Without a stream CloseText will not run, so the descriptor and the cookie are released here.
    if (file == nullptr) {
        close(fd);
        delete stream;
    }
    return file;
}

} // namespace files
