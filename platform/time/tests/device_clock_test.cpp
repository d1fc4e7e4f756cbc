/*
 * These tests hold the device clock against fixed file times and against the host clock read
 * before and after each step, since the host clock keeps running meanwhile. The offset and the TZ
 * variable belong to the whole process, so the fixture puts them back around its tests. The tick
 * count test needs no fixture: its scoped object hands the clock back when its block ends.
 */
#include "platform/time/device_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using devclock::FileTime;
using devclock::SystemTime;
using namespace std::chrono;

constexpr std::int64_t kTicksPerSecond = 10000000;

// Every test starts and ends with the device clock on host time and the zone it expects.
class DeviceClockTest : public ::testing::Test {
protected:
    void SetUp() override { devclock::SetOffset(nanoseconds(0)); }
    // Removes TZ altogether, even one set before the program started; tzset makes the C library
    // take up the change.
    void TearDown() override {
        devclock::SetOffset(nanoseconds(0));
        unsetenv("TZ");
        tzset();
    }
    // The tzset call is needed because localtime_r need not look at TZ again by itself.
    static void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
};

// The 2000 row by hand: 145790 days since 1601 are 125962560000000000 ticks, and 12:34:56.789 adds
// 452967890000. Its weekday is (145790 + 1) % 7 = 2, a Tuesday.
TEST_F(DeviceClockTest, calendar_fields_and_file_times_convert_both_ways) {
    struct Case {
        SystemTime time; // year, month, dayOfWeek, day, hour, minute, second, ms
        FileTime ticks;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ULL},
        {{2024, 12, 2, 31, 23, 59, 59, 999}, 133801631999990000ULL},
    };
    for (const auto& c : cases) {
        FileTime ticks = 0;
        ASSERT_TRUE(devclock::SystemTimeToFileTime(c.time, ticks));
        EXPECT_EQ(ticks, c.ticks);
        SystemTime back;
        ASSERT_TRUE(devclock::FileTimeToSystemTime(c.ticks, back));
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.dayOfWeek, c.time.dayOfWeek) << c.time.year;
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.minute, c.time.minute);
        EXPECT_EQ(back.second, c.time.second);
        EXPECT_EQ(back.milliseconds, c.time.milliseconds);
    }
}

// Each row breaks a single field, so a refusal points to that field's check. 29 February is
// refused for 2001 and accepted for 2024, which shows that the day limit depends on the year.
TEST_F(DeviceClockTest, fields_out_of_range_are_refused_and_leave_the_clock) {
    const SystemTime bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
        {2024, 4, 0, 31, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0},
        {2024, 1, 0, 1, 0, 60, 0, 0},  {2024, 1, 0, 1, 0, 0, 60, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const auto& t : bad) {
        FileTime ticks = 0;
        EXPECT_FALSE(devclock::SystemTimeToFileTime(t, ticks)) << t.year << "-" << t.month << "-" << t.day;
        EXPECT_FALSE(devclock::SetSystemTime(t));
    }
    // Still the zero from SetUp: none of the refused times reached the offset.
    EXPECT_EQ(devclock::Offset(), nanoseconds(0));
    SystemTime leap{2024, 2, 0, 29, 0, 0, 0, 0};
    FileTime ticks = 0;
    EXPECT_TRUE(devclock::SystemTimeToFileTime(leap, ticks));
}

TEST_F(DeviceClockTest, setting_the_time_moves_every_reading_but_not_the_host_clock) {
    SystemTime wanted{2031, 5, 0, 6, 7, 8, 9, 500};
    FileTime wantedTicks = 0;
    ASSERT_TRUE(devclock::SystemTimeToFileTime(wanted, wantedTicks));
    // Read before the set, so that `passed` covers at least all the time since the offset was
    // stored.
    const auto hostBefore = system_clock::now();
    ASSERT_TRUE(devclock::SetSystemTime(wanted));

    // A reading is the host clock plus the offset, and the host clock goes on reading host time.
    const auto hostAtRead = system_clock::now();
    const auto device = devclock::Now();
    const auto hostAfterRead = system_clock::now();
    EXPECT_GE(device - devclock::Offset(), hostAtRead);
    EXPECT_LE(device - devclock::Offset(), hostAfterRead);
    // Holds as long as the host's date is more than a year before the date set.
    EXPECT_GT(devclock::Offset(), hours(24 * 365));

    // Every reading lies between the time set and that time plus the host time passed since.
    FileTime now = devclock::GetSystemTimeAsFileTime();
    SystemTime utc = devclock::GetSystemTime();
    const std::time_t unixSeconds = devclock::Time();
    // Taken after the last reading, so it is an upper limit for all three.
    const auto passed = system_clock::now() - hostBefore;
    const auto passedTicks = duration_cast<duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(passed).count();
    EXPECT_GE(now, wantedTicks);
    EXPECT_LE(static_cast<std::int64_t>(now - wantedTicks), passedTicks);
    // 11644473600 is 134774 days of 86400 seconds, from 1601 to 1970. The division drops the half
    // second of the time set.
    const std::time_t expected = static_cast<std::time_t>(wantedTicks / kTicksPerSecond - 11644473600LL);
    EXPECT_GE(unixSeconds, expected);
    // The extra second is for that dropped half: 0.6 s after 07:08:09.500 the clock shows second
    // 10, one more than expected, while `passed` still counts 0 whole seconds.
    EXPECT_LE(unixSeconds - expected, duration_cast<seconds>(passed).count() + 1);
    FileTime utcTicks = 0;
    ASSERT_TRUE(devclock::SystemTimeToFileTime(utc, utcTicks));
    // The calendar fields drop anything below a millisecond, but the time set is a whole
    // millisecond, so the cut cannot take the reading below it.
    EXPECT_GE(utcTicks, wantedTicks);
    EXPECT_LE(static_cast<std::int64_t>(utcTicks - wantedTicks), passedTicks);
}

TEST_F(DeviceClockTest, local_time_follows_the_host_zone_rules_of_each_instant) {
    // In a POSIX zone string the sign is reversed: CET-1 lies one hour east of UTC. Summer time
    // runs from the last Sunday of March to the last Sunday of October.
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        SystemTime utc;
        int localHour;
    } cases[] = {
        {{2024, 1, 0, 15, 10, 0, 0, 0}, 11},  // winter: UTC+1
        {{2024, 7, 0, 1, 10, 0, 0, 0}, 12},   // summer: UTC+2
        {{2024, 12, 0, 31, 23, 30, 0, 0}, 0}, // crosses into the new year
    };
    for (const auto& c : cases) {
        FileTime utc = 0, local = 0, back = 0;
        ASSERT_TRUE(devclock::SystemTimeToFileTime(c.utc, utc));
        ASSERT_TRUE(devclock::FileTimeToLocalFileTime(utc, local));
        SystemTime fields;
        ASSERT_TRUE(devclock::FileTimeToSystemTime(local, fields));
        EXPECT_EQ(fields.hour, c.localHour);
        // The way back has only the local reading to find the offset from; none of the rows lies
        // in a skipped or repeated hour, so it must return the exact instant.
        ASSERT_TRUE(devclock::LocalFileTimeToFileTime(local, back));
        EXPECT_EQ(back, utc);
    }

    // 22:30 UTC in summer is 00:30 on the next local day, so the date has to move along with the
    // hour.
    ASSERT_TRUE(devclock::SetSystemTime({2024, 7, 0, 1, 22, 30, 0, 0}));
    SystemTime local = devclock::GetLocalTime();
    EXPECT_EQ(local.day, 2);
    EXPECT_EQ(local.hour, 0);
    // LocalTm gets there by localtime_r rather than by shifted ticks, and must agree. tm_year
    // counts from 1900 and tm_mon from 0.
    std::tm tm = devclock::LocalTm();
    EXPECT_EQ(tm.tm_year + 1900, 2024);
    EXPECT_EQ(tm.tm_mon + 1, 7);
    EXPECT_EQ(tm.tm_mday, 2);
}

TEST_F(DeviceClockTest, readers_see_a_whole_offset_while_another_thread_sets_it) {
    // Zero is among them because SetUp leaves it, so a read before the writer's first store passes
    // too.
    const nanoseconds offsets[] = {hours(0), hours(1000), hours(-1000)};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            devclock::SetOffset(offsets[i % 3]);
    });
    bool whole = true;
    for (int i = 0; i < 20000; ++i) {
        auto offset = devclock::Offset();
        devclock::GetLocalTime(); // the readers the system uses, for the thread sanitizer to watch
        whole = whole && (offset == offsets[0] || offset == offsets[1] || offset == offsets[2]);
    }
    // The writer loops until it sees this, so it must come before the join; the join in turn keeps
    // the writer from changing the offset after TearDown.
    stop = true;
    writer.join();
    EXPECT_TRUE(whole);
}

} // namespace

#include "platform/time/tick_count.h"

TEST(TickCount, a_manual_clock_moves_only_by_sleeps_and_advances) {
    {
        devclock::ScopedManualTicks ticks(5000);
        EXPECT_EQ(devclock::GetTickCount(), 5000u);
        devclock::Sleep(300000); // five minutes, at once
        EXPECT_EQ(devclock::GetTickCount(), 305000u);
        ticks.Advance(25);
        EXPECT_EQ(devclock::GetTickCount(), 305025u);
    }
    // Back on the host's clock: milliseconds of the steady clock, and a sleep of at least its time.
    const auto hostBefore = std::chrono::steady_clock::now();
    // Both counts are unsigned, so their difference stays right even if the count wraps between
    // them.
    const uint32_t before = devclock::GetTickCount();
    devclock::Sleep(20);
    const uint32_t after = devclock::GetTickCount();
    const auto hostMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - hostBefore);
    EXPECT_GE(after - before, 20u);
    // Both ends are cut to whole milliseconds: from 7.9 to 28.0 the count moves by 21, while the
    // 20.1 ms passed count as 20.
    EXPECT_LE(after - before, static_cast<uint32_t>(hostMs.count()) + 1);
}
