/*
 * Feeds complete sentences to a SentenceParser and checks the records, reply flags and signals
 * that result. Position, time and satellite sentences fill a working record, which the VEC
 * sentence publishes as one epoch; GetPosition and GetSatellites read the published copy. Replies
 * to commands go into their own records and set a flag that Received reports. The order of
 * sentences therefore matters: what belongs to an epoch has to arrive before its VEC.
 */
#include "app/receiver/sentence_parser.h"

#include "sentences.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

using test_sentences::Damaged;
using test_sentences::Nmea;

// Counts the events the parser signals, as the driver's reader would turn them into events.
class RecordingParser : public SentenceParser {
public:
    int replies = 0;
    int epochs = 0;
    // The string may hold part of a sentence or several of them, since the bytes go through the
    // parser's own framing.
    void Feed(const std::string& bytes) { ProcessBytes(bytes.data(), bytes.size()); }

protected:
    void SignalReply() override { ++replies; }
    void SignalEpoch() override { ++epochs; }
};

// These are bodies without the dollar and checksum, which Nmea or Damaged adds. Here quality is 4,
// altitude 545.400, geoid separation 47.123, correction age 1.5 and station 0042.
const std::string kGga = "GPGGA,123519.00,4807.0381234,N,01131.0001234,E,4,12,0.9,545.400,M,47.123,M,1.5,0042";
// The mode is 3 and the three velocity components are 1, -2 and 0.5.
const std::string kVec = "PZEBR,VEC,3,0,0.0,1.000,-2.000,0.500,0.01,0.01,0.02,0,0,0,0";

TEST(SentenceParser, gga_fills_the_working_position) {
    RecordingParser p;
    p.Feed(Nmea(kGga));
    const GpsPositionRecord& w = p.WorkingPosition();
    // Latitude comes as degrees and minutes run together: 4807.0381234 is 48 degrees and 7.0381234
    // minutes. Longitude has three degree digits in the same scheme.
    EXPECT_NEAR(w.latitude, 48 + 7.0381234 / 60, 1e-12);
    EXPECT_NEAR(w.longitude, 11 + 31.0001234 / 60, 1e-12);
    EXPECT_EQ(w.fixStatus, 5);
    EXPECT_EQ(w.satellitesUsed, 12);
    EXPECT_DOUBLE_EQ(w.altitude, 545.4);
    // The separation goes through single precision before it is added.
    EXPECT_DOUBLE_EQ(w.ellipsoidHeight, 545.4 + static_cast<double>(static_cast<float>(47.123)));
    // The age 1.5 loses its fraction, and the station 0042 is read as decimal despite its leading
    // zeros.
    EXPECT_EQ(w.correctionAge, 1);
    EXPECT_EQ(w.stationId, 42);
    // Published only at the vector sentence.
    GpsPositionRecord published;
    p.GetPosition(published);
    EXPECT_EQ(published.fixStatus, 0);
    EXPECT_EQ(p.replies + p.epochs, 0);
}

// The fix status is not the NMEA quality number: quality 4 gives 5, quality 5 gives 4 and quality
// 2 gives 3. A following vector sentence can change the result. With quality 1, VEC modes 1, 2 and
// 3 raise it to 3, 4 and 5, while VEC,0 lowers quality 4 to status 1. With quality 0 it stays 0.
TEST(SentenceParser, quality_and_vector_mode_give_the_fix_status) {
    const struct {
        int quality;
        const char* vector; // "VEC,m" / "VCT,m"; empty for none
        int status;
    } cases[] = {
        {0, "", 0},      {1, "", 1},      {2, "", 3},      {4, "", 5},      {5, "", 4},      {6, "", 1},
        {8, "", 1},      {2, "VEC,5", 3}, {2, "VCT,5", 2}, {1, "VEC,1", 3}, {1, "VEC,2", 4}, {1, "VEC,3", 5},
        {1, "VEC,9", 2}, {4, "VEC,0", 1}, {0, "VEC,0", 0}, {2, "VCT,", 2},  {5, "VCT,7", 4},
    };
    for (const auto& k : cases) {
        RecordingParser p;
        p.Feed(Nmea("GPGGA,1,4807.0,N,01131.0,E," + std::to_string(k.quality) + ",08,1.0,1.0,M,1.0,M,,"));
        if (*k.vector)
            p.Feed(Nmea(std::string("PZEBR,") + k.vector + ",0,0,1,2,3"));
        // The status is read from the working record after the vector sentence, so handling that
        // sentence has to leave it there.
        EXPECT_EQ(p.WorkingPosition().fixStatus, k.status) << k.quality << " " << k.vector;
    }
}

TEST(SentenceParser, vector_sentence_publishes_the_epoch_and_starts_the_next) {
    RecordingParser p;
    p.Feed(Nmea(kGga));
    // Satellite 70 lies in the GLONASS number range, which is what sets glonassUsed.
    p.Feed(Nmea("GPGSA,A,3,04,05,70,,,,,,,,,,2.5,1.3,2.1"));
    p.Feed(Nmea("GPGST,123519.00,1.0,0.5,0.4,10.0,0.300,0.400,0.800"));
    p.Feed(Nmea("PZEBR,SGP,02,5,120,45,44.6,30.0,0.0,U,0,40,200,10,35.0,0.0,0.0,0,0"));
    p.Feed(Nmea("PZEBR,SGL,01,5,90,20,38.4,37.5,0.0,2,0"));
    p.Feed(Nmea("PZEBR,SSB,01,1,180,30,40.0,0.0,0.0,0,0"));
    // Of the two courses and speeds in this sentence, the true course 54.7 and the km/h value 10.2
    // are stored, not the magnetic course or the 5.5 knots.
    p.Feed(Nmea("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A"));
    p.Feed(Nmea(kVec));
    // The seven sentences before the vector sentence signal no epoch of their own, so a waiting
    // reader wakes once for the complete set.
    EXPECT_EQ(p.epochs, 1);

    GpsPositionRecord pos;
    p.GetPosition(pos);
    EXPECT_EQ(pos.fixStatus, 5);
    EXPECT_FLOAT_EQ(pos.pdop, 2.5f);
    EXPECT_FLOAT_EQ(pos.hdop, 1.3f);
    EXPECT_EQ(pos.glonassUsed, 1);
    EXPECT_FLOAT_EQ(pos.hrms, 0.5f);
    EXPECT_FLOAT_EQ(pos.hrmsCopy, 0.5f);
    EXPECT_FLOAT_EQ(pos.vrms, 0.8f);
    EXPECT_DOUBLE_EQ(pos.course, 54.7);
    EXPECT_DOUBLE_EQ(pos.speed, 10.2);
    EXPECT_DOUBLE_EQ(pos.velocity[0], 1.0);
    EXPECT_DOUBLE_EQ(pos.velocity[1], -2.0);
    EXPECT_DOUBLE_EQ(pos.velocity[2], 0.5);

    GpsSatelliteTable table;
    ASSERT_EQ(p.GetSatellites(table), 4);
    // Satellite numbers are shifted so that the systems do not collide: SGP 40 becomes 127,
    // GLONASS 5 becomes 69 and SBAS 1 becomes 120. The sentences give azimuth before elevation,
    // and signal strengths are rounded, 44.6 to 45 and 37.5 to 38. The used mark comes from the
    // satellite's own field, "U" or "2" here. Records stand in the order in which the sentences
    // arrived.
    const struct {
        int prn, elevation, azimuth, snr1, snr2, used;
    } expected[] = {
        {5, 45, 120, 45, 30, 1}, {40 + 87, 10, 200, 35, 0, 0}, {69, 20, 90, 38, 38, 1}, {120, 30, 180, 40, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const GpsSatelliteRecord& r = table.records[i];
        EXPECT_EQ(r.prn, expected[i].prn) << i;
        EXPECT_EQ(r.elevation, expected[i].elevation) << i;
        EXPECT_EQ(r.azimuth, expected[i].azimuth) << i;
        EXPECT_EQ(r.snr1, expected[i].snr1) << i;
        EXPECT_EQ(r.snr2, expected[i].snr2) << i;
        EXPECT_EQ(r.used, expected[i].used) << i;
    }
    EXPECT_EQ(table.records[4].prn, 0);
    // Publishing empties the working table, so satellites of one epoch cannot leak into the next.
    EXPECT_EQ(p.WorkingSatellites().records[0].prn, 0);

    // The next epoch's first GSA clears the GLONASS mark; VTG mode N zeroes course and speed.
    p.Feed(Nmea("GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1"));
    p.Feed(Nmea("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N"));
    p.Feed(Nmea(kVec));
    p.GetPosition(pos);
    EXPECT_EQ(pos.glonassUsed, 0);
    EXPECT_EQ(pos.course, 0);
    EXPECT_EQ(pos.speed, 0);
    // An epoch without satellite sentences publishes an empty table in place of the previous four
    // records.
    EXPECT_EQ(p.GetSatellites(table), 0);
}

// A stream joined after an epoch's GGA: its vector sentence alone publishes no fix at 0, 0; the
// next whole epoch does.
TEST(SentenceParser, an_epoch_without_a_position_has_no_fix) {
    RecordingParser p;
    p.Feed(Nmea(kVec));
    GpsPositionRecord pos;
    p.GetPosition(pos);
    EXPECT_EQ(p.epochs, 1);
    // Mode 3 raises quality 1 to status 5, but with no GGA before it there is no fix to raise. The
    // epoch is signalled all the same, so a reader has to look at the status.
    EXPECT_EQ(pos.fixStatus, 0);
    p.Feed(Nmea(kGga));
    p.Feed(Nmea(kVec));
    p.GetPosition(pos);
    EXPECT_EQ(pos.fixStatus, 5);
    EXPECT_NEAR(pos.latitude, 48 + 7.0381234 / 60, 1e-12);
}

TEST(SentenceParser, satellite_sentences_respect_their_limits) {
    RecordingParser p;
    // The limit is on the count a single sentence may carry: 27 are accepted, 28 make the whole
    // sentence ignored.
    std::string many = "PZEBR,SGP,28";
    for (int i = 1; i <= 28; ++i)
        many += "," + std::to_string(i) + ",10,10,40.0,0.0,0.0,U,0";
    p.Feed(Nmea(many));
    EXPECT_EQ(p.WorkingSatellites().records[0].prn, 0) << "28 or more satellites are ignored";

    // Four sentences of 27 fill the table to 100 and drop the rest.
    std::string batch = "PZEBR,SGP,27";
    for (int i = 1; i <= 27; ++i)
        batch += "," + std::to_string(i) + ",10,10,40.0,0.0,0.0,U,0";
    // 4 * 27 is 108, eight more than the table holds. The first three sentences fill 81 places, so
    // the last record, at index 99, is the 19th satellite of the fourth sentence.
    for (int i = 0; i < 4; ++i)
        p.Feed(Nmea(batch));
    // GetSatellites reads the published table, so the vector sentence is needed before the count
    // can be seen.
    p.Feed(Nmea(kVec));
    GpsSatelliteTable table;
    EXPECT_EQ(p.GetSatellites(table), GpsSatelliteTable::kSize);
    EXPECT_EQ(table.records[99].prn, 19);

    // A QZSS number below 193 moves into its range.
    p.Feed(Nmea("PZEBR,SQZ,01,1,10,10,40.0,0.0,0.0,U,0"));
    // The number 1 becomes 1 + 192 = 193.
    EXPECT_EQ(p.WorkingSatellites().records[0].prn, 193);
}

TEST(SentenceParser, zda_sets_utc_and_gps_time_with_the_leap_seconds_of_its_date) {
    // GPS time runs ahead of UTC by the leap seconds in force on the date: 16 on 30 June 2015, 17
    // at the end of that year and 18 in 2024. The week starts on Sunday, so Tuesday noon is 2 *
    // 86400 + 43200 + 16. In the last row Saturday 23:59:50 plus 18 seconds passes midnight, which
    // gives second 8 of the following week. The digits after the point count hundredths, so ".7"
    // gives 70 ms.
    const struct {
        const char* body;
        int week;
        double tow;
        uint16_t ms;
    } cases[] = {
        {"GPZDA,120000.00,30,06,2015,00,00", 1851, 2 * 86400 + 43200 + 16, 0},
        {"GPZDA,000000.00,31,12,2015,00,00", 1877, 4 * 86400 + 17, 0},
        {"GPZDA,101010.7,02,03,2024,00,00", 2303, 6 * 86400 + 36610.07 + 18, 70},
        {"GPZDA,235950.00,02,03,2024,00,00", 2304, 8, 0},
    };
    for (const auto& k : cases) {
        RecordingParser p;
        p.Feed(Nmea(k.body));
        const GpsPositionRecord& w = p.WorkingPosition();
        EXPECT_EQ(w.gpsWeek, k.week) << k.body;
        EXPECT_NEAR(w.timeOfWeek, k.tow, 1e-6) << k.body;
        EXPECT_EQ(w.utc[6], k.ms) << k.body;
    }
    RecordingParser p;
    p.Feed(Nmea("GPZDA,101010.25,02,03,2024,00,00"));
    // The order is year, month, day, hour, minute, second, millisecond, while the sentence puts
    // the day before the month.
    const uint16_t expected[7] = {2024, 3, 2, 10, 10, 10, 250};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p.WorkingPosition().utc[i], expected[i]) << i;
    // Times and dates no clock has leave the record as it was.
    for (const char* body :
         {"GPZDA,10101.25,02,03,2024,00,00", "GPZDA,101010.25,02,13,2024,00,00", "GPZDA,101010.25,32,03,2024,00,00",
          "GPZDA,101010.25,02,03,20240,00,00", "GPZDA,241010.25,02,03,2024,00,00"}) {
        // The checksums are correct, so the fields themselves cause the rejection: a five-digit
        // time, month 13, day 32, a five-digit year and hour 24. All go to the same parser, and a
        // partly applied one would show in the seven values.
        p.Feed(Nmea(body));
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(p.WorkingPosition().utc[i], expected[i]) << body;
    }
}

TEST(SentenceParser, local_datum_makes_the_ellipsoid_height_the_altitude) {
    RecordingParser p;
    p.Feed(Nmea(kGga));
    // DTM has to come between the GGA and the vector sentence, because it affects the height that
    // the vector sentence publishes.
    p.Feed(Nmea("GPDTM,999,,0.0,N,0.0,E,0.0,W84"));
    p.Feed(Nmea(kVec));
    GpsPositionRecord pos;
    p.GetPosition(pos);
    EXPECT_EQ(pos.localDatum, 1);
    // With datum 999 the separation of 47.123 no longer counts and both heights are 545.4.
    EXPECT_DOUBLE_EQ(pos.ellipsoidHeight, pos.altitude);

    p.Feed(Nmea(kGga));
    p.Feed(Nmea("GPDTM,W84,,0.0,N,0.0,E,0.0,W84"));
    p.Feed(Nmea(kVec));
    p.GetPosition(pos);
    EXPECT_EQ(pos.localDatum, 0);
    // Back on W84 the flag is cleared and the separation is added again, giving about 592.523
    // against 545.4.
    EXPECT_GT(pos.ellipsoidHeight, pos.altitude + 47);
}

TEST(SentenceParser, damaged_sentences_change_nothing_but_still_signal) {
    RecordingParser p;
    p.Feed(Damaged(kGga));
    p.Feed(Damaged("PZEBR,PRT,B,7"));
    p.Feed(Damaged(kVec));
    EXPECT_EQ(p.WorkingPosition().satellitesUsed, 0);
    EXPECT_FALSE(p.Received(ReplyKind::Prt));
    EXPECT_EQ(p.PortSettings().port, 0);
    // A waiting command wakes up and then finds its flag clear.
    EXPECT_EQ(p.replies, 1);
    EXPECT_EQ(p.epochs, 1);
    GpsPositionRecord pos;
    p.GetPosition(pos);
    EXPECT_EQ(pos.latitude, 0);
    // A sentence without a checksum is taken as it is.
    p.Feed("$PZEBR,PRT,B,7\r\n");
    EXPECT_TRUE(p.Received(ReplyKind::Prt));
    EXPECT_EQ(p.PortSettings().port, 1);
}

// Sentences as real receivers write them, each after a GGA that set a known position: what the
// working record holds afterwards. A sentence that cannot be read as it stands changes nothing.
TEST(SentenceParser, real_receiver_sentences_give_the_record_they_say) {
    // The known position is 10 degrees north, 20 degrees east, altitude 1, status 1 and 5
    // satellites. Table rows that expect exactly these values are sentences that must be dropped
    // whole.
    const std::string base = Nmea("GPGGA,120000.00,1000.000,N,02000.000,E,1,05,1.0,1.000,M,0.0,M,,");
    // Replaces everything from the asterisk on, so the body stays intact while its checksum field
    // is malformed.
    auto withTail = [](std::string_view body, std::string_view tail) {
        std::string s = Nmea(body);
        return s.substr(0, s.rfind('*')) + std::string(tail);
    };
    // Changes just the part from the asterisk on. The GLL body sums to 1F, so the test really does
    // contain a letter to lower, giving "1f".
    auto lowerCase = [](std::string s) {
        for (std::size_t i = s.rfind('*'); i < s.size(); ++i)
            s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        return s;
    };
    const std::string gll = "GPGLL,4916.4500,N,12311.1200,W,225444.00,A";
    const struct {
        std::string sentence;
        double latitude, longitude, altitude;
        int fixStatus, satellitesUsed;
        const char* label;
    } cases[] = {
        {Nmea("GPGGA,1,4807.0,N,01131.0,E,1,08,1.0,000115.4,M,0.0,M,,"), 48 + 7.0 / 60, 11 + 31.0 / 60, 115.4, 1, 8,
         "altitude with leading zeros read whole"},
        {Nmea("GPGGA,1,4807.0,N,01131.0,E,2,012,1.0,-12345.678,M,0.0,M,,"), 48 + 7.0 / 60, 11 + 31.0 / 60, -12345.678,
         3, 12, "satellites and altitude with more digits"},
        {Nmea("GPGGA,1,36000.0000,N,72000.0000,E,1,08,1.0,5.0,M,0.0,M,,"), 10, 20, 1, 1, 5,
         "over-long degree fields drop the sentence"},
        {Nmea("GPGGA,1,4807.0,N,01131.0,E,8,08,1.0,5.0,M,0.0,M,,"), 48 + 7.0 / 60, 11 + 31.0 / 60, 5, 1, 8,
         "simulation counts as an autonomous fix"},
        {Nmea("GPGGA,1,4807.0,N,01131.0,E,1,00,1.0,5.0,M,0.0,M,,"), 48 + 7.0 / 60, 11 + 31.0 / 60, 5, 1, 0,
         "a fix with no satellites used is taken as said"},
        {Nmea(gll), 49 + 16.45 / 60, -(123 + 11.12 / 60), 1, 1, 5, "valid GLL"},
        {Nmea("GPGLL,3600.0000,N,07200.0000,E,225444.00,V"), 10, 20, 1, 1, 5, "GLL with status V"},
        {Nmea("GPGLL,36000.0000,N,72000.0000,E,225444.00,A"), 10, 20, 1, 1, 5, "GLL with over-long degrees"},
        {Nmea("GPGLL,4916.45,N,12311.12,W"), 49 + 16.45 / 60, -(123 + 11.12 / 60), 1, 1, 5, "GLL of the older form"},
        {withTail(gll, "*0\r\n"), 10, 20, 1, 1, 5, "one checksum digit"},
        {withTail(gll, "*00 \r\n"), 10, 20, 1, 1, 5, "a blank after the checksum"},
        {withTail(gll, "*\r\n"), 10, 20, 1, 1, 5, "an empty checksum field"},
        {withTail(gll, "*7?\r\n"), 10, 20, 1, 1, 5, "a damaged checksum digit"},
        {lowerCase(Nmea(gll)), 49 + 16.45 / 60, -(123 + 11.12 / 60), 1, 1, 5, "lower-case checksum"},
    };
    for (const auto& k : cases) {
        RecordingParser p;
        p.Feed(base);
        p.Feed(k.sentence);
        // An accepted GLL replaces latitude and longitude and leaves altitude, status and
        // satellite count as the GGA set them. West and south are stored as negative degrees.
        const GpsPositionRecord& w = p.WorkingPosition();
        EXPECT_NEAR(w.latitude, k.latitude, 1e-12) << k.label;
        EXPECT_NEAR(w.longitude, k.longitude, 1e-12) << k.label;
        EXPECT_NEAR(w.altitude, k.altitude, 1e-9) << k.label;
        EXPECT_EQ(w.fixStatus, k.fixStatus) << k.label;
        EXPECT_EQ(w.satellitesUsed, k.satellitesUsed) << k.label;
    }
}

TEST(SentenceParser, replies_fill_their_records_and_flags) {
    RecordingParser p;
    p.Feed(Nmea("PZEBR,PRT,F,x"));
    // Port letters count from A as 0, so F is 5.
    EXPECT_EQ(p.PortSettings().port, 5);
    EXPECT_EQ(p.PortSettings().baudCode, 5) << "a non-digit code reads 5";

    p.Feed(Nmea("PZEBR,CPD,MOD,ROV,3"));
    EXPECT_EQ(p.RtkMode().mode, 1);
    EXPECT_EQ(p.RtkMode().submode, 26);
    p.Feed(Nmea("PZEBR,CPD,POS,4807.038000,S,01131.000000,W,-00012.500"));
    EXPECT_NEAR(p.RtkMode().latitude, -(48 + 7.038 / 60), 1e-12);
    EXPECT_NEAR(p.RtkMode().longitude, -(11 + 31.0 / 60), 1e-12);
    EXPECT_DOUBLE_EQ(p.RtkMode().height, -12.5);
    EXPECT_EQ(p.RtkMode().mode, 1) << "a position reply keeps the mode";

    p.Feed(Nmea("PZEBR,SBD,ON"));
    EXPECT_TRUE(p.Received(ReplyKind::Sbd));
    // One SBD reply sets the flags and values of both SBD and SBA, so a command waiting for either
    // finds its answer.
    EXPECT_TRUE(p.Received(ReplyKind::Sba));
    EXPECT_EQ(p.SbdOn(), 1);
    EXPECT_EQ(p.SbasOn(), 1);

    p.Feed(Nmea("PZEBR,GPS,MAYBE"));
    // An unknown word in a reply with a correct checksum leaves the flag clear, so the waiting
    // command does not take it for an answer.
    EXPECT_FALSE(p.Received(ReplyKind::Gps));
    p.Feed(Nmea("PZEBR,GPS,OFF"));
    EXPECT_TRUE(p.Received(ReplyKind::Gps));

    p.Feed(Nmea("PZEBR,REC,S"));
    EXPECT_TRUE(p.RecordingStopped());
    // The stop notice has its own clearing call. If preparing a command wiped it, a stop reported
    // shortly before would be lost.
    p.ClearReplyFlags();
    EXPECT_TRUE(p.RecordingStopped()) << "the preparation of a command keeps it";
    p.ClearRecordingStopped();
    EXPECT_FALSE(p.RecordingStopped());

    p.Feed(Nmea("PZEBR,BAS,E,CMR,B,RT3"));
    // The reply lists two pairs of port letter and format name. E is port 4 and CMR format 3; B is
    // port 1 and RT3 format 2.
    EXPECT_EQ(p.BaseOutput().port1, 4);
    EXPECT_EQ(p.BaseOutput().format1, 3);
    EXPECT_EQ(p.BaseOutput().port2, 1);
    EXPECT_EQ(p.BaseOutput().format2, 2);

    p.Feed(Nmea("PZEBR,NPT,0,5"));
    EXPECT_EQ(p.Npt().first, 0);
    // The second value is kept as a yes or no, so 5 reads as 1.
    EXPECT_EQ(p.Npt().second, 1);

    p.Feed(Nmea("PZEBR,ANP,OWN,ANTENNA-NAME-LONGER-THAN-THIRTY-ONE"));
    // The name is cut to 31 characters, and the station id below to four.
    EXPECT_EQ(p.AntennaName(), "ANTENNA-NAME-LONGER-THAN-THIRTY");
    p.Feed(Nmea("PZEBR,STI,123456"));
    EXPECT_EQ(p.StationId(), "1234");
    p.Feed(Nmea("PZEBR,CFG,TSL"));
    EXPECT_EQ(p.Configuration(), 2);
    p.Feed(Nmea("PZEBR,ANH,1.250,S"));
    EXPECT_DOUBLE_EQ(p.AntennaHeight().height, 1.25);
    EXPECT_EQ(p.AntennaHeight().method, 1);
    p.Feed(Nmea("PZEBR,ATL,ON,3,R"));
    EXPECT_EQ(p.Atl().on, 1);
    EXPECT_EQ(p.Atl().value, 3);
    EXPECT_EQ(p.Atl().rFlag, 1);
    p.Feed(Nmea("PZEBR,FIL,PTH,/data/raw"));
    EXPECT_EQ(p.FilePath(), "/data/raw");
    p.Feed(Nmea("PZEBR,NRC,FIL,N0001.DAT"));
    EXPECT_EQ(p.NrcFile(), "N0001.DAT");
    // The NRC file reply also raises the flag of the current-file reply.
    EXPECT_TRUE(p.Received(ReplyKind::FilCur));
    p.Feed(Nmea("PZEBR,A2D,1,0"));
    EXPECT_EQ(p.AntennaStatus().known, 1);
    EXPECT_EQ(p.AntennaStatus().connected, 1);
    EXPECT_EQ(p.AntennaStatus().shorted, 0);
    p.Feed(Nmea("PZEBR,WTI,0125,0"));
    // The leading zero does not make the number octal: 0125 is 125.
    EXPECT_EQ(p.TimeRemaining(), 125);
}

TEST(SentenceParser, nmo_stores_recognised_messages_in_order_and_keeps_later_entries) {
    RecordingParser p;
    p.Feed(Nmea("PZEBR,NMO,A,8,1.00,5,GGA,1.00,GSA,0.50,ZDA,1.00,VEC,1.00,GST,0.20"));
    // Unknown names take no entry, so VTG, OBI and GLL land in the first three places. The fourth
    // still holds GST with 0.20 from the first reply, because a shorter list does not clear the
    // entries behind it.
    p.Feed(Nmea("PZEBR,NMO,A,8,1.00,5,VTG,2.00,XYZ,1.00,OBI,1.00,ABC,1.00,GLL,0.10"));
    const NmeaOutputReply r = p.NmeaOutput();
    const struct {
        int code;
        float period;
    } expected[] = {{14, 2.0f}, {19, 1.0f}, {3, 0.1f}, {5, 0.2f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.entries[i].code, expected[i].code) << i;
        EXPECT_FLOAT_EQ(r.entries[i].period, expected[i].period) << i;
    }
    EXPECT_EQ(r.entries[4].code, 0);
}

// The model follows from the name, the option letters and, for FR, the firmware number. Options
// are read in groups of four characters. For KX, "SxxxKxxxHxxx" has a complete third group and
// gives 8, whereas "SxxxKxxxHxx" is one character short and gives 7. Combinations that fit no rule
// give 0.
TEST(SentenceParser, identification_reply_gives_the_receiver_model) {
    const struct {
        const char* fields;
        int model;
    } cases[] = {
        {"RX9A,01,ABCDEFGH,1.00,,0100", 10},  {"RX9B,01,X,1.00,,0100", 9},          {"FR,01,WxxxHxxx,1.00,,0200A", 2},
        {"FR,01,WxxxHxxx,1.00,,0300", 3},     {"FR,01,SxxxHxxx,1.00,,0200", 1},     {"FR,01,WxH,1.00,,0200", 0},
        {"VL,01,SxxxGxxx,1.00,,0100", 4},     {"VL,01,SxxxKxxx,1.00,,0100", 6},     {"VL,01,SxxxLxxx,1.00,,0100", 0},
        {"KX,01,SxxxGxxx,1.00,,0100", 5},     {"KX,01,SxxxKxxxHxxx,1.00,,0100", 8}, {"KX,01,SxxxKxxxHxx,1.00,,0100", 7},
        {"KX,01,SxxxKxxxKxxx,1.00,,0100", 8}, {"ZZ,01,SxxxGxxx,1.00,,0100", 0},
    };
    for (const auto& k : cases) {
        RecordingParser p;
        p.Feed(Nmea(std::string("PZEBR,RID,") + k.fields));
        EXPECT_EQ(p.ReceiverModel(), k.model) << k.fields;
    }
}

TEST(SentenceParser, banner_gives_the_three_versions) {
    RecordingParser p;
    p.Feed("RECEIVER VERSION: 4.20 B\r\nSYS fw: S 4.20.17.12345\r\nGNSS fw: G5.01\r\nREADY\r\n");
    EXPECT_TRUE(p.Received(ReplyKind::Version));
    // The four banner lines count as a single reply.
    EXPECT_EQ(p.replies, 1);
    const ReceiverVersionReply v = p.Version();
    EXPECT_STREQ(v.receiverVersion, "4.20B");
    EXPECT_STREQ(v.systemFirmware, "S4.20.17.1");
    EXPECT_STREQ(v.gnssFirmware, "G5.01");
}

TEST(SentenceParser, ack_and_nak_exclude_each_other) {
    RecordingParser p;
    p.Feed(Nmea("PZEBR,ACK"));
    EXPECT_TRUE(p.Received(ReplyKind::Ack));
    p.Feed(Nmea("PZEBR,NAK"));
    EXPECT_TRUE(p.Received(ReplyKind::Nak));
    // Both flags set at once would leave a waiting command with two contradictory answers, so the
    // NAK clears the earlier ACK.
    EXPECT_FALSE(p.Received(ReplyKind::Ack));
    EXPECT_EQ(p.replies, 2);
}

} // namespace
