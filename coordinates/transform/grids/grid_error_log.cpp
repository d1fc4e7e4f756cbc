/*
 * Appends numbered error reports, with their texts, to a log file that stays open between reports.
 * Report looks the code up through MessageFor and opens the default log itself when none is open,
 * so no call to Open is needed beforehand. The stream, its path and the last code are state of the
 * log object, and its methods take no lock themselves. ReportGridError holds the library mutex
 * around the shared log for that reason.
 */
#include "coordinates/transform/grids/grid_error_log.h"

#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/library_state.h"

#include <cstring>
#include <ctime>

namespace {
// The order of the entries is free because Lookup scans them one by one. The negative code at the
// end stops the scan and must stay last.
const GridErrorText kErrorTexts[] = {
    {0, "no error"},
    {30000, "no such file"},
    {30008, "can not open file with given access mode"},
    {30001, "file creation error"},
    {30002, "file opening error"},
    {30003, "file reading error"},
    {30004, "can not remove file"},
    {30005, "file is incorrect"},
    {30006, "file pointer positioning error"},
    {30007, "file writing error"},
    {30009, "no such directory"},
    {30010, "directory creation error"},
    {30011, "can not remove directory"},
    {30012, "negative argument of logarithm"},
    {30013, "insufficient memory"},
    {30014, "insufficient disk space"},
    {30015, "unrecognized error"},
    {30016, "iteration limit is exceeded"},
    {30017, "incorrect input parameters"},
    {30018, "user function error"},
    {30019, "initialization failed"},
    {30020, "unknown method was requested"},
    {30021, "invalid unique ID"},
    {30022, "can not create model"},
    {30027, "unrecovered internal error"},
    {30023, "error of forward transformation"},
    {30024, "error of backward transformation"},
    {30026, "NADCON transformation error"},
    {30025, "input point is out of bounds of NADCON grids"},
    {-1, "Unrecognized error"},
};

const char* Lookup(const GridErrorText* table, int code) {
    if (table == nullptr)
        return nullptr;
    for (const GridErrorText* entry = table; entry->code >= 0; ++entry)
        if (entry->code == code)
            return entry->text;
    return nullptr;
}
} // namespace

int GridErrorLog::Open(const char* logName, const char* bannerName) {
    const char* name = logName != nullptr ? logName : "_err.err";
    // Asking for the log that is already open keeps its stream and just adds another banner;
    // another name closes the old log first.
    if (m_stream != nullptr && std::strcmp(m_logPath, name) != 0)
        Close();
    if (m_stream == nullptr) {
        std::string host;
        if (!krav::DeviceToHost(krav::FromAnsi(name), host))
            return GRID_FILE_OPENING;
        // Binary append mode keeps earlier sessions and leaves line ends as written, hence the
        // explicit carriage returns in the formats.
        m_stream = std::fopen(host.c_str(), "ab");
        if (m_stream == nullptr)
            return GRID_FILE_OPENING;
        std::snprintf(m_logPath, sizeof m_logPath, "%s", name);
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64], clock[64];
    std::strftime(date, sizeof date, "%x", &local);
    std::strftime(clock, sizeof clock, "%X", &local);
    std::fprintf(m_stream, "\r\n\r\n**********%s**********", date);
    std::fprintf(m_stream, "\r\n**Session ");
    if (bannerName != nullptr)
        std::fputs(bannerName, m_stream);
    std::fprintf(m_stream, "\r\n\r\n**********%s**********", clock);
    std::fflush(m_stream);
    return 0;
}

const char* GridErrorLog::MessageFor(int code) const {
    if (const char* text = Lookup(kErrorTexts, code))
        return text;
    // The built-in table is searched first, so an extra table can add codes but not replace their
    // texts. A null table finds nothing.
    if (const char* text = Lookup(m_extraTable, code))
        return text;
    return "Unrecognized error";
}

int GridErrorLog::Report(int code, const char* module, const char* detail) {
    // The code is kept before anything can fail, so LastCode is right even when no log can be
    // opened; reporting 0 resets it.
    m_lastCode = code;
    if (code == 0)
        return 0;
    // A log that cannot be opened loses the report but not the code, which the caller still gets
    // back. The next report tries to open it again.
    if (m_stream == nullptr && Open(nullptr, nullptr) != 0)
        return code;
    if (module != nullptr || detail != nullptr)
        std::fputs("\r\n", m_stream);
    std::fprintf(m_stream, "\r\n  Error No  %d:\t%s", code, MessageFor(code));
    if (module != nullptr)
        std::fprintf(m_stream, "\r\n  in module\t%s", module);
    if (detail != nullptr)
        std::fprintf(m_stream, "\r\n          :\t%s", detail);
    std::fputs("\r\n", m_stream);
    // Flushed so a report survives a crash of the program that follows it.
    std::fflush(m_stream);
    return code;
}

void GridErrorLog::Close() {
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    // Clearing the path goes with closing the stream: a report after this opens the default log,
    // whatever name was used before.
    m_logPath[0] = '\0';
}

GridErrorLog& TheGridErrorLog() {
    static GridErrorLog log;
    return log;
}

int ReportGridError(int code, const char* module, const char* detail) {
    // The mutex is recursive, so a thread that already holds it can report an error without
    // locking itself out.
    std::lock_guard<std::recursive_mutex> lock(krav::LibraryMutex());
    return TheGridErrorLog().Report(code, module, detail);
}
