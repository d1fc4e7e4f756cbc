// The device clock: host time plus an offset. Setting the device time (the program does it once
// from the receiver's UTC) changes only the offset, never the host clock. Every "now" of the
// system reads it: UTC and local time (local by the host's TZ), the C runtime's time(), the
// current date of the magnetic model and the current file time. Thread-safe: the offset is atomic.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace devclock {

// The device's SYSTEMTIME: calendar fields of one instant, UTC or local as the call says.
// dayOfWeek: 0 = Sunday .. 6 = Saturday; ignored when setting.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0; // 1..12
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0; // 1..31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

// File time: 100-nanosecond ticks since 1 January 1601 UTC (same as files::FileTime).
using FileTime = std::uint64_t;

// The device's current time.
std::chrono::system_clock::time_point Now();

// Sets the device clock to a UTC time (fields 1601..30827, the calendar's ranges). False for a
// field out of range; the clock is then unchanged.
bool SetSystemTime(const SystemTime& utc);

// The device's current UTC time.
SystemTime GetSystemTime();
// The device's current local time.
SystemTime GetLocalTime();

// The device's current time as the C runtime's time() and its local broken-down form.
std::time_t Time();
std::tm LocalTm();

// The device's current time as a file time.
FileTime GetSystemTimeAsFileTime();

// Conversions between calendar fields and file times (no clock involved). False for fields out of
// range or a file time beyond the year 30827.
bool SystemTimeToFileTime(const SystemTime& time, FileTime& fileTime);
bool FileTimeToSystemTime(FileTime fileTime, SystemTime& time);
// UTC <-> local file time by the host's zone rules at that instant.
bool FileTimeToLocalFileTime(FileTime utc, FileTime& local);
bool LocalFileTimeToFileTime(FileTime local, FileTime& utc);

// The offset of the device clock from the host clock; tests set and reset it.
std::chrono::nanoseconds Offset();
void SetOffset(std::chrono::nanoseconds offset);

} // namespace devclock
