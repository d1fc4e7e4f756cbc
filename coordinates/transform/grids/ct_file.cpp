/*
 * Wraps one C stream whose device path and mode are kept in fixed buffers, so a closed file can be
 * opened again without naming it. The path is turned into a host path just before each C-library
 * call that needs one. Reading, writing and positioning go straight to m_stream, or answer a
 * fallback value while it is null.
 */
#include "coordinates/transform/grids/ct_file.h"

#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/grid_error_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {
// A null text is stored as an empty string, and text that does not fit is cut to size - 1
// characters plus the terminator.
void CopyText(char* target, size_t size, const char* text) {
    std::snprintf(target, size, "%s", text != nullptr ? text : "");
}
} // namespace

bool CTFile::HostPath(const char* path, char* host, size_t size) const {
    std::string mapped;
    // The terminator needs room too: a buffer of 4096 takes at most 4095 characters, and a longer
    // path fails here instead of being cut into another file's name.
    if (!krav::DeviceToHost(krav::FromAnsi(path), mapped) || mapped.size() >= size)
        return false;
    CopyText(host, size, mapped.c_str());
    return true;
}

int CTFile::Close() {
    if (m_stream == nullptr)
        return 0;
    int result = std::fclose(m_stream);
    m_stream = nullptr;
    return result;
}

int CTFile::Open(const char* path, const char* mode) {
    if (mode != nullptr)
        CopyText(m_mode, sizeof m_mode, mode);
    if (path != nullptr)
        CopyText(m_path, sizeof m_path, path);
    // Stored values stand in for null arguments, so Open(nullptr, nullptr) reopens the last file.
    // If either is still empty, a stream already open stays open.
    if (m_mode[0] == '\0' || m_path[0] == '\0')
        return 0;
    // Leaves m_stream null, so the test below catches a failed mapping as well as a failed fopen.
    Close();
    char host[4096];
    if (HostPath(m_path, host, sizeof host))
        m_stream = std::fopen(host, m_mode);
    if (m_stream == nullptr) {
        ReportGridError(GRID_FILE_OPENING, path, nullptr);
        return 0;
    }
    return 1;
}

int CTFile::Flush() {
    return m_stream ? std::fflush(m_stream) : -1;
}

int CTFile::GetChar() {
    return m_stream ? std::fgetc(m_stream) : -1;
}

char* CTFile::GetString(char* buffer, int size) {
    return m_stream ? std::fgets(buffer, size, m_stream) : nullptr;
}

long CTFile::GetLength() {
    bool opened = false;
    if (m_stream == nullptr) {
        char host[4096];
        if (m_path[0] == '\0' || !HostPath(m_path, host, sizeof host))
            return 0;
        // Opened for reading whatever m_mode holds, since a stored "w" would empty the file being
        // measured.
        m_stream = std::fopen(host, "r");
        if (m_stream == nullptr)
            return 0;
        opened = true;
    }
    long position = std::ftell(m_stream);
    std::fseek(m_stream, 0, SEEK_END);
    long length = std::ftell(m_stream);
    std::fseek(m_stream, position, SEEK_SET);
    if (opened)
        Close();
    return length;
}

int CTFile::PutChar(int c) {
    return m_stream ? std::fputc(c, m_stream) : -1;
}

int CTFile::PutString(const char* text) {
    return m_stream ? std::fputs(text, m_stream) : 0;
}

size_t CTFile::Read(void* buffer, size_t size, size_t count) {
    return m_stream ? std::fread(buffer, size, count, m_stream) : 0;
}

int CTFile::Seek(long offset, int origin) {
    return m_stream ? std::fseek(m_stream, offset, origin) : -1;
}

long CTFile::Tell() {
    return m_stream ? std::ftell(m_stream) : -1;
}

size_t CTFile::Write(const void* buffer, size_t size, size_t count) {
    return m_stream ? std::fwrite(buffer, size, count, m_stream) : 0;
}

int CTFile::Remove() {
    Close();
    char host[4096];
    if (m_path[0] != '\0' && HostPath(m_path, host, sizeof host))
        unlink(host);
    m_path[0] = '\0';
    m_mode[0] = '\0';
    return 0;
}

char* CTFile::ReadLine(char* buffer, int size) {
    char* line = GetString(buffer, size);
    if (line == nullptr)
        return nullptr;
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') {
        line[--length] = '\0';
        // "ab\r\n" goes from length 4 to 2, while a bare "\n" stops at 0 before line[-1] could be
        // read. A carriage return without a line feed after it stays.
        if (length > 0 && line[length - 1] == '\r')
            line[--length] = '\0';
    }
    return line;
}

int CTFile::WriteLine(const char* text) {
    if (PutString(text) == -1)
        return -1;
    return PutString("\r\n");
}

int CTFile::SetPath(const char* path) {
    const char* wanted = path != nullptr ? path : "";
    // Naming the current path again keeps the stream open and its position.
    if (std::strcmp(wanted, m_path) == 0)
        return 1;
    Close();
    CopyText(m_path, sizeof m_path, wanted);
    return m_path[0] != '\0' ? 1 : 0;
}

bool CTFile::Exists() {
    char host[4096];
    struct stat status;
    if (m_path[0] != '\0' && HostPath(m_path, host, sizeof host) && stat(host, &status) == 0)
        return true;
    ReportGridError(GRID_NO_SUCH_FILE, m_path, nullptr);
    return false;
}

bool CTFile::CanOpen() {
    if (Exists())
        return true;
    ReportGridError(GRID_FILE_ACCESS_MODE, m_path, nullptr);
    return false;
}
