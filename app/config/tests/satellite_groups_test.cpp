/*
 * Checks how satellite numbers are sorted into four constellations and how calendar dates become
 * GPS weeks. Receiver tables built by hand go through the gnss_status functions, which give the
 * group of a number, the constellation mask, the sky plot and the signal charts. The tables hold
 * more satellites than the plots have room for, and numbers of no constellation, so that the
 * limits show. The mask test uses a stub receiver whose queries can fail one by one. The week
 * tests need no receiver: they check two fixed dates and then a data file with a row for each day.
 */
#include "app/config/gps_week.h"
#include "app/config/satellite_groups.h"
#include "app/receiver/gps_com.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Fills the table from the front and leaves the other records as GpsSatelliteTable sets them up.
// The caller passes the record count separately, and the list must fit into the table.
GpsSatelliteTable Table(std::initializer_list<GpsSatelliteRecord> records) {
    GpsSatelliteTable t;
    std::size_t i = 0;
    for (const GpsSatelliteRecord& r : records)
        t.records[i++] = r;
    return t;
}

// The pairs stand at both ends of each range and just outside: 1 to 32 gives group 0, 65 to 96
// group 1, 120 to 138 group 2 and 193 to 197 group 3. Everything else tried here, zero and a
// negative number included, gives -1.
TEST(SatelliteGroups, numbers_fall_into_the_four_constellations_or_none) {
    const std::pair<int, int> cases[] = {{0, -1},   {1, 0},   {32, 0},   {33, -1},  {64, -1}, {65, 1},
                                         {96, 1},   {97, -1}, {119, -1}, {120, 2},  {138, 2}, {139, -1},
                                         {192, -1}, {193, 3}, {197, 3},  {198, -1}, {-5, -1}};
    for (const auto& [prn, group] : cases)
        EXPECT_EQ(gnss_status::GroupOf(prn), group) << prn;
}

// A receiver answering the four constellation queries.
class Constellations : public GpsCom {
public:
    int GetReceiverKind() override { return 0; }
    void SetReceiverKind(int) override {}
    int answers[4] = {1, 1, 1, 1}; // -1: the query fails
    // A failed query leaves the output untouched, so the caller must go by the return value.
    bool Answer(int i, uint8_t& on) {
        if (answers[i] < 0)
            return false;
        on = static_cast<uint8_t>(answers[i]);
        return true;
    }
    bool QueryGps(uint8_t& on) override { return Answer(0, on); }
    bool QueryGlonass(uint8_t& on) override { return Answer(1, on); }
    bool QuerySbas(uint8_t& on) override { return Answer(2, on); }
    bool QueryQzss(uint8_t& on) override { return Answer(3, on); }
};

// GPS adds 16, GLONASS 32, SBAS 64 and QZSS 128. A failed query counts as disabled: {1, -1, -1, 1}
// gives 16 + 128 = 144.
TEST(SatelliteGroups, the_mask_holds_the_constellations_the_receiver_enabled) {
    struct Case {
        int answers[4];
        int mask;
    } cases[] = {{{1, 1, 1, 1}, 240}, {{1, 0, 0, 0}, 16},    {{1, 1, 0, 0}, 48},
                 {{0, 0, 1, 1}, 192}, {{1, -1, -1, 1}, 144}, {{-1, -1, -1, -1}, 0}};
    for (const Case& c : cases) {
        Constellations receiver;
        std::copy(std::begin(c.answers), std::end(c.answers), receiver.answers);
        EXPECT_EQ(gnss_status::ComputeConstellationMask(receiver), c.mask);
    }
}

TEST(SatelliteGroups, the_sky_plot_takes_28_a_group_in_table_order_and_drops_other_numbers) {
    // A record lists number, elevation, azimuth, first signal, second signal and used flag, in
    // this order.
    GpsSatelliteTable t;
    int n = 0;
    for (int i = 0; i < 30; ++i) // 30 GPS: the last two are left out
        t.records[static_cast<std::size_t>(n++)] = {1 + i % 32, 10 + i, 20 + i, 40, 0, 1};
    t.records[static_cast<std::size_t>(n++)] = {40, 45, 90, 30, 0, 1}; // no constellation
    t.records[static_cast<std::size_t>(n++)] = {70, 5, 6, 30, 20, 0};
    t.records[static_cast<std::size_t>(n++)] = {125, 7, 8, 0, 0, 1};
    t.records[static_cast<std::size_t>(n++)] = {195, 9, 10, 33, 0, 1};
    const SkySatellites sky = gnss_status::SkyRecords(t, n);
    EXPECT_EQ(sky[0][0].number, 1);
    EXPECT_EQ(sky[0][0].elevation, 10);
    EXPECT_EQ(sky[0][0].azimuth, 20);
    EXPECT_EQ(sky[0][0].signal1, 40);
    // Slot 27 is the last of the 28, so GPS 29 and 30 find no room.
    EXPECT_EQ(sky[0][27].number, 28);
    EXPECT_EQ(sky[1][0].number, 70);
    EXPECT_EQ(sky[1][0].used, 0);
    // Number 0 marks a slot that no satellite took.
    EXPECT_EQ(sky[1][1].number, 0);
    EXPECT_EQ(sky[2][0].number, 125);
    EXPECT_EQ(sky[3][0].number, 195);
    for (const auto& group : sky)
        for (const SkySatellite& s : group)
            EXPECT_NE(s.number, 40);
    // The status dialog puts any number into the GPS group, up to 28.
    const SkySatellites asGps = gnss_status::SkyRecordsAsGps(Table({{40, 1, 2, 3, 0, 1}, {70, 4, 5, 6, 0, 0}}), 2);
    EXPECT_EQ(asGps[0][0].number, 40);
    EXPECT_EQ(asGps[0][1].number, 70);
    // SkyRecords would put 70 into group 1; here it stays in group 0.
    EXPECT_EQ(asGps[1][0].number, 0);
}

// Chart 0 takes the 20 GPS satellites and SBAS 120 to 127, which makes 28. SBAS 128 and 129 and
// QZSS 193 get no entry but are still counted. GLONASS has chart 1 to itself, and 66 gets an entry
// there although it has no signal.
TEST(SatelliteGroups, signal_charts_share_chart_0_and_count_every_satellite) {
    GpsSatelliteTable t;
    int n = 0;
    for (int i = 0; i < 20; ++i)
        t.records[static_cast<std::size_t>(n++)] = {1 + i, 30, 40, 40, i % 2 ? 30 : 0, 1};
    for (int i = 0; i < 10; ++i) // SBAS fills chart 0 past 28: two are left out
        t.records[static_cast<std::size_t>(n++)] = {120 + i, 30, 40, i < 5 ? 35 : 0, 0, 0};
    t.records[static_cast<std::size_t>(n++)] = {193, 30, 40, 0, 25, 1};
    t.records[static_cast<std::size_t>(n++)] = {66, 30, 40, 0, 0, 1};
    t.records[static_cast<std::size_t>(n++)] = {67, 30, 40, 41, 0, 1};
    t.records[static_cast<std::size_t>(n++)] = {50, 30, 40, 41, 0, 1}; // no constellation
    const SignalCharts c = gnss_status::SignalRecords(t, n);
    EXPECT_EQ(c.counts[SignalCharts::Gps], 20);
    EXPECT_EQ(c.counts[SignalCharts::Sbas], 10);
    EXPECT_EQ(c.counts[SignalCharts::Qzss], 1);
    EXPECT_EQ(c.counts[SignalCharts::Glonass], 2);
    EXPECT_EQ(c.counts[SignalCharts::GpsSignal], 20);
    EXPECT_EQ(c.counts[SignalCharts::SbasSignal], 5);
    EXPECT_EQ(c.counts[SignalCharts::QzssSignal], 1) << "a second signal alone counts";
    EXPECT_EQ(c.counts[SignalCharts::GlonassSignal], 1);
    EXPECT_EQ(c.entryCount[0], 28);
    EXPECT_EQ(c.entryCount[1], 2);
    EXPECT_EQ(c.charts[0][27].number, 127);
    EXPECT_EQ(c.charts[1][1].number, 67);
    EXPECT_EQ(c.charts[1][1].signal1, 41);

    const SignalCharts twelve = gnss_status::SignalRecordsFirstTwelve(t, n);
    EXPECT_EQ(twelve.entryCount[0], 12);
    EXPECT_EQ(twelve.charts[0][11].number, 12);
    EXPECT_EQ(twelve.charts[0][1].signal2, 0) << "the dialog passes the first signal only";
    // The counts stop at twelve as well, unlike those of SignalRecords.
    EXPECT_EQ(twelve.counts[SignalCharts::Gps], 12);
    EXPECT_EQ(twelve.counts[SignalCharts::GpsSignal], 12);
}

TEST(GpsWeek, the_epoch_is_week_0_and_the_ends_of_leap_days_count) {
    // Impossible start values, so that a zero result proves the function wrote both outputs.
    int week = -7;
    double tow = -1;
    GpsWeekFromDate(1980, 1, 6, 0, 0, 0, week, tow);
    EXPECT_EQ(week, 0);
    EXPECT_EQ(tow, 0);
    GpsWeekFromDate(2024, 2, 29, 23, 59, 59.5, week, tow); // a leap day
    EXPECT_EQ(week, 2303);
    // 29 February 2024 is 16125 days after the epoch, which is 2303 weeks and 4 days. The seconds
    // match the clock time exactly, so no leap seconds are added.
    EXPECT_DOUBLE_EQ(tow, 4 * 86400 + 86399.5);
}

// Every day from 1980 to 2099 against Python's datetime (data/make_gps_weeks.py).
TEST(GpsWeek, every_day_agrees_with_python_datetime) {
    std::ifstream in(VELTRA_SOURCE_ROOT "/app/config/tests/data/gps_weeks.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0, wrong = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int year, month, day, hour, minute, expectedWeek;
        double seconds, expectedTow;
        ASSERT_TRUE(fields >> year >> month >> day >> hour >> minute >> seconds >> expectedWeek >> expectedTow) << line;
        int week = 0;
        double tow = 0;
        GpsWeekFromDate(year, month, day, hour, minute, seconds, week, tow);
        if (week != expectedWeek || std::fabs(tow - expectedTow) > 1e-6) {
            // Only the first four mismatches are printed, but all are counted for the check at the
            // end.
            if (++wrong < 5)
                ADD_FAILURE() << line << ": got " << week << " " << tow;
        }
        ++rows;
    }
    // 120 years of 365 days plus 30 leap days. Without this check an empty or shortened file would
    // pass.
    EXPECT_EQ(rows, 43830);
    EXPECT_EQ(wrong, 0);
}

} // namespace
