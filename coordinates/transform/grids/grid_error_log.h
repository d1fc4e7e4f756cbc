// The library's error log "_err.err": numbered error reports appended to one text file in the
// device root, opened on the first report with a banner and closed when the library unloads.
// Only the grid-shift support writes to it; everything else reports by result values.
#pragma once

#include "krav_export.h"

#include <cstdio>

// Error codes the log knows (its built-in table gives their texts).
enum GridErrorCode {
    GRID_NO_ERROR = 0,
    GRID_NO_SUCH_FILE = 30000,
    GRID_FILE_CREATION = 30001,
    GRID_FILE_OPENING = 30002,
    GRID_FILE_READING = 30003,
    GRID_FILE_REMOVE = 30004,
    GRID_FILE_INCORRECT = 30005,
    GRID_FILE_SEEK = 30006,
    GRID_FILE_WRITING = 30007,
    GRID_FILE_ACCESS_MODE = 30008,
    GRID_NO_SUCH_DIRECTORY = 30009,
    GRID_DIRECTORY_CREATION = 30010,
    GRID_DIRECTORY_REMOVE = 30011,
    GRID_NEGATIVE_LOGARITHM = 30012,
    GRID_NO_MEMORY = 30013,
    GRID_NO_DISK_SPACE = 30014,
    GRID_UNRECOGNIZED = 30015,
    GRID_ITERATION_LIMIT = 30016,
    GRID_BAD_PARAMETERS = 30017,
    GRID_USER_FUNCTION = 30018,
    GRID_INITIALIZATION = 30019,
    GRID_UNKNOWN_METHOD = 30020,
    GRID_INVALID_ID = 30021,
    GRID_CANNOT_CREATE_MODEL = 30022,
    GRID_FORWARD = 30023,
    GRID_BACKWARD = 30024,
    GRID_NADCON_BOUNDS = 30025,
    GRID_NADCON = 30026,
    GRID_INTERNAL = 30027
};

struct GridErrorText {
    int code;
    const char* text;
};

class KRAV_API GridErrorLog {
public:
    GridErrorLog() = default;
    GridErrorLog(const GridErrorLog&) = delete;
    GridErrorLog& operator=(const GridErrorLog&) = delete;
    ~GridErrorLog() { Close(); }

    // Opens the log for appending (default "_err.err", a bare name in the device root) and writes
    // the session banner; 0, or 30002 when the file cannot be opened.
    int Open(const char* logName, const char* bannerName);
    // The text of a code; "Unrecognized error" for a code in no table.
    const char* MessageFor(int code) const;
    // Appends a report of the code (nothing for 0) and answers the code.
    int Report(int code, const char* module, const char* detail);
    void Close();

    bool IsOpen() const { return m_stream != nullptr; }
    int LastCode() const { return m_lastCode; }
    const char* LogPath() const { return m_logPath; }

private:
    char m_logPath[512] = {0};
    FILE* m_stream = nullptr;
    int m_lastCode = 0;
    const GridErrorText* m_extraTable = nullptr; // never set by the library
};

// The one log of the library.
KRAV_API GridErrorLog& TheGridErrorLog();

// Reports through the library's log; answers the code.
KRAV_API int ReportGridError(int code, const char* module, const char* detail);
