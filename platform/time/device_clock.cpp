/*
 * Device time is the host's system clock plus one atomic offset in nanoseconds, the only state
 * kept here. A reading runs from Now to ticks since 1601 and on to calendar fields or Unix
 * seconds. Setting the time runs the other way: the fields become ticks, and their distance from
 * the host's ticks becomes the new offset. Fields and ticks convert by integer arithmetic alone;
 * the zone rules come from the host through localtime_r.
 */
#include "platform/time/device_clock.h"

#include <atomic>

namespace devclock {

namespace {

using namespace std::chrono;

std::atomic<std::int64_t> g_offsetNanoseconds{0};

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMillisecond = 10000;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = 134774;
// 30827-12-31 23:59:59.999, the last instant the calendar fields can hold.
constexpr std::uint16_t kLastYear = 30827;

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month must be 1..12, since it indexes the table; IsValid tests it before calling here.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

bool IsValid(const SystemTime& t) {
    return t.year >= 1601 && t.year <= kLastYear && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
           t.milliseconds < 1000;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years run from March, so January and February belong to the year before and the leap day
    // comes last. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
    // 135080 - 719468 is 0.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, so 1
// January, and the last step moves the year from 1969 to 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Ticks since 1601 of a time point (clamped at 1601).
FileTime ToTicks(system_clock::time_point point) {
    std::int64_t ticks =
        duration_cast<duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(point.time_since_epoch()).count() +
        kEpochDays * 86400 * kTicksPerSecond;
    // Clamped before the cast, which would turn a negative count into a huge one.
    return ticks < 0 ? 0 : static_cast<FileTime>(ticks);
}

// Dividing before the epoch is subtracted rounds down on both sides of 1970: half a second before
// it gives -1, not 0.
std::int64_t ToUnixSeconds(FileTime ticks) {
    return static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDays * 86400;
}

// The host zone's offset from UTC in seconds at a UTC instant.
long ZoneOffsetAt(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

// A tick count that has no calendar form reads as 1601-01-01 instead of leaving the fields at
// zero.
SystemTime FromTicksOrEpoch(FileTime ticks) {
    SystemTime time;
    if (!FileTimeToSystemTime(ticks, time))
        FileTimeToSystemTime(0, time);
    return time;
}

} // namespace

system_clock::time_point Now() {
    return system_clock::now() + duration_cast<system_clock::duration>(nanoseconds(g_offsetNanoseconds.load()));
}

bool SetSystemTime(const SystemTime& utc) {
    FileTime wanted = 0;
    if (!SystemTimeToFileTime(utc, wanted))
        return false;
    auto hostTicks = static_cast<std::int64_t>(ToTicks(system_clock::now()));
    // One tick is 100 ns. The host time was cut down to a whole tick, so a reading straight after
    // this is at or just past the time set, not before it.
    g_offsetNanoseconds.store((static_cast<std::int64_t>(wanted) - hostTicks) * 100);
    return true;
}

SystemTime GetSystemTime() {
    return FromTicksOrEpoch(GetSystemTimeAsFileTime());
}

SystemTime GetLocalTime() {
    FileTime local = 0;
    // If the shift fails, local stays 0 and the result is 1601-01-01.
    FileTimeToLocalFileTime(GetSystemTimeAsFileTime(), local);
    return FromTicksOrEpoch(local);
}

std::time_t Time() {
    return static_cast<std::time_t>(ToUnixSeconds(GetSystemTimeAsFileTime()));
}

std::tm LocalTm() {
    std::time_t now = Time();
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

FileTime GetSystemTimeAsFileTime() {
    return ToTicks(Now());
}

bool SystemTimeToFileTime(const SystemTime& time, FileTime& fileTime) {
    if (!IsValid(time))
        return false;
    // For 1970-01-01 this is 134774 days, 11644473600 seconds and 116444736000000000 ticks. The
    // last accepted year still fits the signed 64-bit count.
    std::int64_t days = DaysFromCivil(time.year, time.month, time.day) + kEpochDays;
    std::int64_t seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
    fileTime = static_cast<FileTime>(seconds * kTicksPerSecond + time.milliseconds * kTicksPerMillisecond);
    return true;
}

bool FileTimeToSystemTime(FileTime fileTime, SystemTime& time) {
    // Values with the top bit set turn negative and are refused; `time` is written only once every
    // check has passed.
    auto ticks = static_cast<std::int64_t>(fileTime);
    if (ticks < 0)
        return false;
    std::int64_t seconds = ticks / kTicksPerSecond;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days - kEpochDays, year, month, day);
    if (year > kLastYear)
        return false;
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(day);
    time.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    time.hour = static_cast<std::uint16_t>(rest / 3600);
    time.minute = static_cast<std::uint16_t>(rest / 60 % 60);
    time.second = static_cast<std::uint16_t>(rest % 60);
    time.milliseconds = static_cast<std::uint16_t>(ticks % kTicksPerSecond / kTicksPerMillisecond);
    return true;
}

bool FileTimeToLocalFileTime(FileTime utc, FileTime& local) {
    // The offset is looked up at the UTC instant itself, so one lookup is enough. West of
    // Greenwich the first hours of 1601 would fall below zero and are refused.
    std::int64_t shifted = static_cast<std::int64_t>(utc) + ZoneOffsetAt(ToUnixSeconds(utc)) * kTicksPerSecond;
    if (shifted < 0)
        return false;
    local = static_cast<FileTime>(shifted);
    return true;
}

bool LocalFileTimeToFileTime(FileTime local, FileTime& utc) {
    // The offset at the local reading taken as UTC, then again at the instant that gives: right
    // everywhere except inside the hour a change of zone offset skips or repeats.
    std::int64_t asUtc = ToUnixSeconds(local);
    // Take a zone going from UTC+1 to UTC+2 at 01:00 UTC. Local 01:30 that day, read as UTC, gives
    // 2 h; the second lookup, at 23:30 UTC the evening before, gives the right 1 h, so the result
    // is 00:30 UTC.
    long offset = ZoneOffsetAt(asUtc - ZoneOffsetAt(asUtc));
    std::int64_t shifted = static_cast<std::int64_t>(local) - offset * kTicksPerSecond;
    if (shifted < 0)
        return false;
    utc = static_cast<FileTime>(shifted);
    return true;
}

nanoseconds Offset() {
    return nanoseconds(g_offsetNanoseconds.load());
}

void SetOffset(nanoseconds offset) {
    g_offsetNanoseconds.store(offset.count());
}

} // namespace devclock
