// The companion text file kept beside the receiver's raw-data file while it records: one line per
// processed epoch of an occupation or a logged feature with GPS time, job coordinates, averaging
// count, antenna height and the offset applied. Lines are "\n"-terminated ANSI text, written with
// CR LF as on the device, numbers in the C locale. Used by one thread (the position processor).
#pragma once

#include "platform/files/file_modes.h"

#include <cstdint>
#include <string>

class RawDataLog {
public:
    RawDataLog() = default;
    ~RawDataLog() { Close(); }
    RawDataLog(const RawDataLog&) = delete;
    RawDataLog& operator=(const RawDataLog&) = delete;

    // The companion name of a raw-data file: a file name beginning with "G" gets "A" in its place
    // and keeps its extension; any other gets ".crw" for its extension (from the first "." of the
    // file name). Cut to 259 characters.
    static std::wstring CompanionFileName(const std::wstring& rawDataFile);

    // Creates (or empties) the companion file of the raw-data file; false for an empty name or when
    // the file cannot be created (WriteFailed then tells).
    bool Open(const std::wstring& rawDataFile);
    void Close();
    void Flush();
    bool IsOpen() const { return file_ != nullptr; }
    bool WriteFailed() const { return writeFailed_; }
    int LinesSinceFlush() const { return linesSinceFlush_; }

    // One line "week,tow,x,y,z,count,antenna,offset distance,offset bearing"; x and y with 8
    // decimals for a geographic job system, else 3. False when nothing could be written. Every
    // 601st line since the last flush flushes the file.
    bool WriteLine(int week, double timeOfWeek, double x, double y, double z, int count, double antennaHeight,
                   double offsetDistance, double offsetBearing, bool geographic);

private:
    files::UniqueFile file_;
    bool writeFailed_ = false;
    int linesSinceFlush_ = 0;
};
