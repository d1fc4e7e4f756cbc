// A thin object around one C-runtime stream that remembers its path (an 8-bit device path, mapped
// into the device root when opened) and its access mode, and reports open failures to the
// library's error log. Operations on a file that is not open answer their "none" value.
#pragma once

#include "krav_export.h"

#include <cstdio>

class KRAV_API CTFile {
public:
    CTFile() = default;
    CTFile(const CTFile&) = delete;
    CTFile& operator=(const CTFile&) = delete;
    virtual ~CTFile() { Close(); }

    virtual int Close();
    // A given path or mode replaces the stored one; 1 when the stream opened.
    virtual int Open(const char* path, const char* mode);
    virtual int Flush();
    virtual int GetChar();
    virtual char* GetString(char* buffer, int size);
    // The file's length, opening the stored path for the measurement when needed; -1 without a stream.
    virtual long GetLength();
    virtual int PutChar(int c);
    virtual int PutString(const char* text);
    virtual size_t Read(void* buffer, size_t size, size_t count);
    virtual int Seek(long offset, int origin);
    virtual long Tell();
    virtual int GetStatus() { return 0; }
    virtual size_t Write(const void* buffer, size_t size, size_t count);
    // Closes the stream, deletes the file and forgets path and mode.
    virtual int Remove();
    // A line without its line feed and carriage return.
    virtual char* ReadLine(char* buffer, int size);
    // The text followed by "\r\n"; -1 when the text could not be written.
    virtual int WriteLine(const char* text);

    bool IsOpen() const { return m_stream != nullptr; }
    // 1 when the path is the current one or a path is now set.
    int SetPath(const char* path);
    // True when the path names an existing file or folder; else reports 30000.
    bool Exists();
    // Exists, and reports 30008 too when it does not.
    bool CanOpen();
    const char* GetPath() const { return m_path; }
    const char* GetMode() const { return m_mode; }

private:
    bool HostPath(const char* path, char* host, size_t size) const;

    FILE* m_stream = nullptr;
    char m_path[260] = {0};
    char m_mode[16] = {0};
};
