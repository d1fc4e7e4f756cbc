/*
 * Names, opens and writes the text file that accompanies a raw-data file. Open derives the name
 * and replaces whatever file was open; WriteLine formats one line and flushes through a counter
 * that Flush and Close set back to zero. The failure flag is shared by opening and writing, so it
 * tells how the latest of them went, until Close clears it.
 */
#include "app/receiver/raw_companion_log.h"

#include "app/receiver/zeb_command_text.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kMaxPath = 259;
constexpr int kFlushEvery = 600;

} // namespace

std::wstring RawDataLog::CompanionFileName(const std::wstring& raw) {
    const std::size_t slash = raw.find_last_of(L"\\/");
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    // Searching from the file name on keeps a dot in a folder out of it: "C:\a.b\X12.gps.raw"
    // becomes "C:\a.b\X12.crw".
    std::size_t dot = raw.find(L'.', nameStart);
    if (dot == std::wstring::npos)
        dot = raw.size();
    std::wstring name;
    if (nameStart < raw.size() && raw[nameStart] == L'G') {
        name = raw;
        name[nameStart] = L'A';
    } else {
        name = raw.substr(0, dot) + L".crw";
    }
    if (name.size() > kMaxPath)
        name.resize(kMaxPath);
    return name;
}

bool RawDataLog::Open(const std::wstring& rawDataFile) {
    if (rawDataFile.empty())
        return false;
    // An empty name has already returned, leaving the current file open.
    Close();
    file_.reset(files::OpenFile(CompanionFileName(rawDataFile), "wt"));
    // Set after Close, which clears the flag.
    writeFailed_ = file_ == nullptr;
    return IsOpen();
}

void RawDataLog::Close() {
    file_.reset();
    writeFailed_ = false;
    linesSinceFlush_ = 0;
}

void RawDataLog::Flush() {
    if (!file_)
        return;
    std::fflush(file_.get());
    linesSinceFlush_ = 0;
}

bool RawDataLog::WriteLine(int week, double timeOfWeek, double x, double y, double z, int count, double antennaHeight,
                           double offsetDistance, double offsetBearing, bool geographic) {
    if (!file_) {
        writeFailed_ = true;
        return false;
    }
    const int decimals = geographic ? 8 : 3;
    const std::string line =
        zeb::FormatC("%d,%.0lf,%.*lf,%.*lf,%.3lf,%d,%.3lf,%.3lf,%.1lf\n", week, timeOfWeek, decimals, x, decimals, y, z,
                     count, antennaHeight, offsetDistance, offsetBearing);
    const std::size_t written = std::fwrite(line.data(), 1, line.size(), file_.get());
    writeFailed_ = written < 1;
    if (++linesSinceFlush_ > kFlushEvery)
        Flush();
    return !writeFailed_;
}
