/*
 * Checks the simulated receiver from the outside: commands go in through HandleCommand, epochs
 * through EpochSentences, and the text that comes out is split into fields and compared. Both
 * share a ReceiverState, so a setting made by a command, or a counter advanced by one epoch, shows
 * in later output. ModelOf and DriverFixStatus stand in for the reading side, so identification
 * and fix status are tested as a round trip and not as fixed strings. EpochWith supplies epochs
 * with a known time and status.
 */
#include "tools/simreceiver/receiver_protocol.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "tools/simreceiver/nmea_sentence.h"
#include "tools/simreceiver/tests/sentence_fields.h"

namespace simreceiver {
namespace {

using testing::Angle;
using testing::HasValidChecksum;
using testing::SplitFields;

// Cuts at the last asterisk, which also removes the line end after the checksum. Text without an
// asterisk comes back whole, since substr then gets npos as its length.
std::string WithoutChecksum(const std::string& sentence) {
    return sentence.substr(0, sentence.rfind('*'));
}

TEST(NmeaSentence, formats_checksums_and_angles) {
    EXPECT_EQ(FinishSentence("PZEBR,ACK"), "$PZEBR,ACK*" + Format("%02X", NmeaChecksum("PZEBR,ACK")) + "\r\n");
    EXPECT_TRUE(HasValidChecksum(FinishSentence("GPGGA,120000.00,,,,,0,00,99.9,,M,,M,,")));
    struct Row {
        double degrees;
        bool latitude;
        const char* text;
    } rows[] = {
        {46.5, true, "4630.000000,N"},
        {-33.8688123, true, "3352.128738,S"},
        {0.0, true, "0000.000000,N"},
        {59.9999999999, true, "6000.000000,N"}, // minutes rounding up carry into the degrees
        {-70.6693456, false, "07040.160736,W"},
        {179.99999999999, false, "18000.000000,E"},
        {14.5054321, false, "01430.325926,E"},
    };
    // The expected text is degrees followed by minutes with six decimals: 33.8688123 has 0.8688123
    // * 60 = 52.128738 minutes and so reads 3352.128738. Latitudes have two digits of degrees,
    // longitudes three.
    for (const Row& row : rows)
        EXPECT_EQ(row.latitude ? FormatLatitude(row.degrees) : FormatLongitude(row.degrees), row.text) << row.degrees;
}

// All rows run against one state, so their order matters: a query row shows what the set rows
// above it left behind. Moving or removing a set row changes the replies expected further down.
TEST(ReceiverProtocol, answers_queries_and_applies_settings_in_order) {
    ReceiverState state;
    state.ports[0].baudCode = 8;
    const std::string ack = "$PZEBR,ACK", nak = "$PZEBR,NAK";
    const std::string checkedQuery = "$PZEBQ,PRT*" + Format("%02X", NmeaChecksum("PZEBQ,PRT"));
    struct Row {
        std::string command;
        std::string reply; // without its checksum; empty: no reply at all
        int newBaud;
    } rows[] = {
        {"$PZEBQ,PRT", "$PZEBR,PRT,A,8", 0},
        {checkedQuery, "$PZEBR,PRT,A,8", 0},
        {"$PZEBQ,PRT*00", nak, 0},
        {"$PZEBQ,PRT,C", "$PZEBR,PRT,C,5", 0},
        {"$PZEBS,PRT,C,7,OFF", ack, 0},
        {"$PZEBQ,PRT,C", "$PZEBR,PRT,C,7", 0},
        {"$PZEBS,PRT,A,5", ack, 9600},
        {"$PZEBS,PRT,G,7", nak, 0},
        {"$PZEBS,PRT,C,X", nak, 0},
        {"$PZEBS,MDP,B,422", ack, 0},
        {"$PZEBS,MDP,B,485", nak, 0},
        {"$PZEBQ,NPT", "$PZEBR,NPT,0,1", 0},
        {"$PZEBS,NPT,1,0", ack, 0},
        {"$PZEBQ,NPT", "$PZEBR,NPT,1,0", 0},
        {"$PZEBS,NME,ALL,A,OFF", ack, 0},
        {"$PZEBS,NME,GGA,A,ON,0.20", ack, 0},
        {"$PZEBS,NME,DTM,A,ON,1.00", ack, 0},
        {"$PZEBS,NME,GSV,A,OFF", ack, 0},
        {"$PZEBS,NME,GGA,O,ON,1.00", ack, 0},
        {"$PZEBS,NME,POS,B,ON", ack, 0},
        {"$PZEBS,NME,XYZ,A,ON,1.00", nak, 0},
        {"$PZEBS,NME,GGA,A,ON,-1", nak, 0},
        {"$PZEBS,NME,GGA,G,ON,1.00", nak, 0},
        {"$PZEBQ,NMO,A", "$PZEBR,NMO,A,5,0.20,2,GGA,0.20,DTM,1.00", 0},
        {"$PZEBQ,NMO,B", "$PZEBR,NMO,B,5,1.00,1,POS,1.00", 0},
        {"$PZEBS,VXC,DTM,ON", ack, 0},
        {"$PZEBQ,RID", "$PZEBR,RID,KX,01,S000G000,1.00,,0100", 0},
        {"$PZEBQ,XYZ", nak, 0},
        {"$PZEBS,RID", nak, 0},
        {"$GPGGA,120000.00,,,,,0,00,99.9,,M,,M,,", "", 0},
    };
    // A refused command still counts as recognised and gets a NAK; only a line that is no command
    // at all gets no reply. The new baud rate is nonzero only where port A, the port in use here,
    // is changed: code 5 gives 9600, while the change to port C gives 0.
    for (const Row& row : rows) {
        const CommandResult result = HandleCommand(row.command, state);
        EXPECT_EQ(result.recognised, !row.reply.empty()) << row.command;
        EXPECT_EQ(result.newBaudRate, row.newBaud) << row.command;
        if (row.reply.empty()) {
            EXPECT_TRUE(result.replies.empty()) << row.command;
            continue;
        }
        ASSERT_EQ(result.replies.size(), 1u) << row.command;
        EXPECT_TRUE(HasValidChecksum(result.replies[0])) << result.replies[0];
        EXPECT_EQ(WithoutChecksum(result.replies[0]), row.reply) << row.command;
    }
    // Ports A, B and C are at indexes 0, 1 and 2. The output list of port O is at 10, which is not
    // its place in the alphabet.
    EXPECT_EQ(state.ports[2].baudCode, 7);
    EXPECT_EQ(state.ports[2].flow, "OFF");
    EXPECT_EQ(state.ports[0].baudCode, 5);
    EXPECT_EQ(state.ports[1].mode, 422);
    EXPECT_TRUE(state.vxcOn);
    EXPECT_EQ(state.outputs[10], (OutputList{{"GGA", 1.0}}));
}

// Unlike the other replies, the banner is a single string with four line ends and no dollar sign
// or sentence framing, so the checksum test of the other replies does not apply to it.
TEST(ReceiverProtocol, version_query_answers_with_the_four_line_banner) {
    ReceiverState state;
    const CommandResult result = HandleCommand("$PZEBQ,VERSION", state);
    ASSERT_EQ(result.replies.size(), 1u);
    const std::string& banner = result.replies[0];
    EXPECT_TRUE(banner.starts_with("RECEIVER VERSION: " + state.receiverVersion + "\r\n"));
    EXPECT_NE(banner.find("SYS fw: " + state.systemFirmware + "\r\n"), std::string::npos);
    EXPECT_NE(banner.find("GNSS fw: " + state.gnssFirmware + "\r\n"), std::string::npos);
    EXPECT_EQ(std::count(banner.begin(), banner.end(), '\n'), 4);
    EXPECT_EQ(banner.find('$'), std::string::npos);
}

// The driver's reading of an identification reply, from its documented rules.
int ModelOf(const std::string& fields) {
    const std::vector<std::string> f = SplitFields("$" + fields);
    const std::string& family = f[0];
    const std::string& type = f[2];
    const std::string& board = f.size() > 5 ? f[5] : std::string();
    if (family == "RX9A")
        return 10;
    if (family == "RX9B")
        return 9;
    // The two families above are known by name alone; the rest are told apart by letters inside
    // the type, so a short one must stop here before it is indexed.
    if (type.size() < 8)
        return 0;
    const char c0 = type[0], c4 = type[4];
    if (family == "FR")
        return c0 == 'W' && c4 == 'H' ? (board.starts_with("0200") ? 2 : 3) : 1;
    if (family == "VL")
        return c0 == 'S' && c4 == 'G' ? 4 : (c0 == 'S' && c4 == 'K' ? 6 : 0);
    if (family == "KX") {
        if (c0 == 'S' && c4 == 'G')
            return 5;
        // The letter at position 8 exists only in a longer type, so the size is tested first; a
        // shorter type falls to model 7.
        if (c0 == 'S' && c4 == 'K')
            return type.size() >= 12 && (type[8] == 'H' || type[8] == 'K') ? 8 : 7;
    }
    return 0;
}

TEST(ReceiverProtocol, identification_of_each_model_reads_back_as_that_model) {
    for (int model = 0; model <= 10; ++model) {
        std::string fields;
        ASSERT_TRUE(RidFields(model, fields)) << model;
        EXPECT_EQ(ModelOf(fields), model) << fields;
    }
    std::string fields;
    EXPECT_FALSE(RidFields(11, fields));
}

// The driver's fix status from GGA quality refined by the vector sentence of the epoch.
int DriverFixStatus(int quality, int mode, bool vct) {
    int status = quality == 0 ? 0 : quality == 2 ? 3 : quality == 4 ? 5 : quality == 5 ? 4 : 1;
    switch (mode) {
    case 0:
        return status != 0 ? 1 : 0;
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 5;
    case 9:
        return 2;
    default:
        return vct && status == 3 ? 2 : status;
    }
}

// Overwrites the script and start time of the given config and keeps the rest. Half a second into
// the run the time is 23:59:59.50, still on the last day of June, so time and date fields have
// fixed values to compare with.
TrackEpoch EpochWith(int fixStatus, TrackConfig config = {}) {
    config.fixScript = {{fixStatus, 0.0}};
    config.startTime = 1435708799; // 2015-06-30 23:59:59
    return SimTrack(config).At(0.5);
}

TEST(ReceiverProtocol, every_fix_status_reaches_the_driver_through_both_vector_sentences) {
    ReceiverState state;
    for (int status = 0; status <= 5; ++status) {
        for (const char* vector : {"VEC", "VCT"}) {
            // GGA comes first in the result, so its quality is field 6 of sentence 0 and the
            // vector's mode is field 2 of sentence 1. The third letter tells VCT from VEC.
            const std::vector<std::string> sentences = EpochSentences(EpochWith(status), state, {"GGA", vector});
            ASSERT_EQ(sentences.size(), 2u);
            const int quality = std::atoi(SplitFields(sentences[0])[6].c_str());
            const int mode = std::atoi(SplitFields(sentences[1])[2].c_str());
            EXPECT_EQ(DriverFixStatus(quality, mode, vector[2] == 'T'), status) << vector << " " << sentences[0];
        }
    }
}

TEST(ReceiverProtocol, epoch_sentences_carry_the_track_in_the_drivers_field_layout) {
    // A start in the south and west makes the hemisphere letters matter, and a heading of 30
    // degrees gives different north and east speeds, 2.165 and 1.25 m/s.
    TrackConfig config;
    config.latitude = -33.8688123;
    config.longitude = -70.6693456;
    config.altitude = 520.25;
    config.separation = 28.5;
    config.speed = 2.5;
    config.heading = 30.0;
    const TrackEpoch epoch = EpochWith(3, config);
    ReceiverState state;
    state.outputs[0] = {{"SGP", 1.0}};
    const std::vector<std::string> words = {"VEC", "GGA", "GLL", "GSA", "GST", "VTG", "ZDA", "DTM",
                                            "SGP", "SGL", "SQZ", "A2D", "OBI", "WTI", "RMC"};
    const std::vector<std::string> sentences = EpochSentences(epoch, state, words);
    ASSERT_EQ(sentences.size(), 14u); // RMC is accepted but not produced
    std::vector<std::string> headers;
    int usedInSatelliteSentences = 0;
    for (const std::string& s : sentences) {
        EXPECT_TRUE(HasValidChecksum(s)) << s;
        const std::vector<std::string> f = SplitFields(s);
        // Proprietary sentences carry their word in field 1; the others have it after a two-letter
        // talker, so GPGGA becomes GGA.
        headers.push_back(f[0] == "PZEBR" ? f[1] : f[0].substr(2));
        if (f[0] == "PZEBR" && (f[1] == "SGP" || f[1] == "SGL" || f[1] == "SQZ")) {
            const int count = std::atoi(f[2].c_str());
            // Three leading fields, then eight for each satellite, the seventh being U when it is
            // used: ten satellites make 83 fields. The size is asserted first because the loop
            // indexes by the count the sentence itself gives.
            ASSERT_EQ(f.size(), 3u + 8u * count) << s;
            for (int i = 0; i < count; ++i)
                usedInSatelliteSentences += f[3 + 8 * i + 6] == "U" ? 1 : 0;
        }
    }
    // GGA and ZDA empty the driver's satellite list, the vector sentence publishes: first, first, last.
    EXPECT_EQ(headers, (std::vector<std::string>{"GGA", "ZDA", "GLL", "GSA", "GST", "VTG", "DTM", "SGP", "SGL", "SQZ",
                                                 "A2D", "OBI", "WTI", "VEC"}));

    const std::vector<std::string> gga = SplitFields(sentences[0]);
    ASSERT_EQ(gga.size(), 15u);
    EXPECT_EQ(gga[1], "235959.50");
    // Six decimals of a minute are steps of about 1.7e-8 degrees, so rounding alone costs up to
    // half of that and the tolerance leaves a little room.
    EXPECT_NEAR(Angle(gga[2], gga[3], 2), epoch.latitude, 2e-8);
    EXPECT_GT(epoch.latitude, config.latitude); // half a second north-east of the start
    EXPECT_NEAR(Angle(gga[4], gga[5], 3), epoch.longitude, 2e-8);
    EXPECT_EQ(gga[6], "2");
    // The count in GGA must agree with the U marks over all three satellite sentences. By the rule
    // in IsUsed eleven qualify here: seven GPS, three GLONASS and one QZSS.
    EXPECT_EQ(std::atoi(gga[7].c_str()), usedInSatelliteSentences);
    EXPECT_EQ(gga[9], "520.250");
    EXPECT_EQ(gga[10], "M");
    EXPECT_EQ(gga[11], "28.500");
    EXPECT_EQ(gga[14], Format("%04d", config.stationId));

    const std::vector<std::string> zda = SplitFields(sentences[1]);
    EXPECT_EQ(std::vector<std::string>(zda.begin() + 1, zda.begin() + 5),
              (std::vector<std::string>{"235959.50", "30", "06", "2015"}));

    EXPECT_EQ(SplitFields(sentences[3]).size(), 18u); // GSA: selection, type, 12 satellites, 3 dilutions

    const std::vector<std::string> gst = SplitFields(sentences[4]);
    ASSERT_EQ(gst.size(), 9u);
    // The horizontal precision is spread over two components, so only their combined length, 0.6 m
    // for status 3, is compared.
    EXPECT_NEAR(std::hypot(std::atof(gst[6].c_str()), std::atof(gst[7].c_str())), epoch.hrms, 1e-3);
    EXPECT_DOUBLE_EQ(std::atof(gst[8].c_str()), epoch.vrms);

    const std::vector<std::string> vtg = SplitFields(sentences[5]);
    ASSERT_EQ(vtg.size(), 10u);
    EXPECT_DOUBLE_EQ(std::atof(vtg[1].c_str()), 30.0);
    EXPECT_EQ(vtg[2] + vtg[4] + vtg[6] + vtg[8], "TMNK");
    EXPECT_DOUBLE_EQ(std::atof(vtg[7].c_str()), 9.0); // 2.5 m/s in km/h

    const std::vector<std::string> vec = SplitFields(sentences.back());
    ASSERT_EQ(vec.size(), 15u); // header, word, mode, two fields, three velocities, six numbers, one integer
    // Comparing the length of the two horizontal velocities tests the speed without depending on
    // which of them comes first.
    EXPECT_NEAR(std::hypot(std::atof(vec[5].c_str()), std::atof(vec[6].c_str())), 2.5, 1e-3);
}

TEST(ReceiverProtocol, no_fix_leaves_position_fields_empty_and_zeroes_course_and_speed) {
    TrackConfig config;
    // The track moves at 4 m/s, so a zero speed in VTG can only come from the missing fix and not
    // from a receiver standing still.
    config.speed = 4.0;
    config.heading = 90.0;
    ReceiverState state;
    const std::vector<std::string> sentences = EpochSentences(EpochWith(0, config), state, {"GGA", "GLL", "VTG"});
    ASSERT_EQ(sentences.size(), 3u);
    const std::vector<std::string> gga = SplitFields(sentences[0]);
    // The joined text is "0" only if latitude and longitude are both empty and the quality is 0.
    EXPECT_EQ(gga[2] + gga[4] + gga[6], "0");
    EXPECT_EQ(SplitFields(sentences[1])[6], "V");
    const std::vector<std::string> vtg = SplitFields(sentences[2]);
    EXPECT_EQ(vtg[9], "N");
    EXPECT_DOUBLE_EQ(std::atof(vtg[7].c_str()), 0.0);
}

TEST(ReceiverProtocol, satellite_sentences_use_each_sentences_numbering) {
    ReceiverState state;
    const TrackEpoch epoch = EpochWith(1);
    // Captures the state by reference, so the change to its outputs further down affects the later
    // calls. Satellite numbers start at field 3 and recur every eight fields.
    auto numbers = [&](const std::string& word) {
        const std::vector<std::string> f = SplitFields(EpochSentences(epoch, state, {word})[0]);
        std::vector<int> list;
        for (size_t i = 3; i < f.size(); i += 8)
            list.push_back(std::atoi(f[i].c_str()));
        return list;
    };
    // SBAS 124 and 136 travel in SGP as NMEA numbers 37 and 49 until SSB is on, then as 5 and 17 in SSB.
    EXPECT_EQ(numbers("SGP"), (std::vector<int>{2, 5, 12, 15, 18, 24, 25, 29, 37, 49}));
    EXPECT_EQ(numbers("SGL"), (std::vector<int>{3, 4, 13, 22}));
    EXPECT_EQ(numbers("SQZ"), (std::vector<int>{1, 2}));
    state.outputs[0] = {{"SSB", 1.0}};
    EXPECT_EQ(numbers("SSB"), (std::vector<int>{5, 17}));
    EXPECT_EQ(numbers("SGP"), (std::vector<int>{2, 5, 12, 15, 18, 24, 25, 29}));
}

TEST(ReceiverProtocol, local_datum_and_status_sentences_follow_the_state) {
    ReceiverState state;
    state.localDatum = true;
    state.antennaConnected = true;
    state.antennaShorted = true;
    state.remainingSeconds = 100;
    TrackConfig config;
    config.fixScript = {{4, 0.0}};
    // Thirty seconds into the run, the 100 remaining seconds set above must show as 70 in the WTI
    // sentence.
    const TrackEpoch late = SimTrack(config).At(30.0);
    const std::vector<std::string> sentences = EpochSentences(late, state, {"DTM", "A2D", "OBI", "WTI"});
    ASSERT_EQ(sentences.size(), 4u);
    EXPECT_EQ(SplitFields(sentences[0])[1], "999");
    EXPECT_EQ(WithoutChecksum(sentences[1]), "$PZEBR,A2D,1,1");
    EXPECT_EQ(SplitFields(sentences[2])[4], "1"); // first OBI sentence
    EXPECT_EQ(WithoutChecksum(sentences[3]), "$PZEBR,WTI,70,0");
    // The OBI count is kept in the state and grows with each call that produces the sentence, even
    // for the same epoch.
    EXPECT_EQ(SplitFields(EpochSentences(late, state, {"OBI"})[0])[4], "2");
}

// The occupation's count starts again at the program's reset, and heights come reduced to the mark
// by the antenna height the program set, as the receiver gives them.
TEST(ReceiverProtocol, the_obi_reset_restarts_the_count_and_heights_are_reduced_by_the_antenna) {
    ReceiverState state;
    TrackConfig config;
    config.altitude = 100.0;
    const TrackEpoch epoch = SimTrack(config).At(5.0);
    // Three sentences bring the count to 3, so the 1 expected after the command can only come from
    // the reset.
    for (int k = 0; k < 3; ++k)
        EpochSentences(epoch, state, {"OBI"});
    EXPECT_EQ(WithoutChecksum(HandleCommand("$PZEBS,OBI,RST", state).replies.at(0)), "$PZEBR,ACK");
    EXPECT_EQ(SplitFields(EpochSentences(epoch, state, {"OBI"})[0])[4], "1");
    EXPECT_EQ(WithoutChecksum(HandleCommand("$PZEBS,OBI,XYZ", state).replies.at(0)), "$PZEBR,NAK");

    struct Case {
        std::vector<std::string> commands;
        double altitude; // of the GGA sentence
    };
    // Each row lists commands and the GGA altitude they should lead to from a track at 100 m. A
    // vertical height of 1.8 gives 98.2, and the rows with ANR set to OFF or ARP get the full 100
    // back. For the slant, the root of 1.5 squared less 0.9 squared is 1.2, hence 98.8.
    const Case cases[] = {
        {{}, 100.0},
        {{"$PZEBS,ANH,1.800,V"}, 98.2},
        {{"$PZEBS,ANH,1.800,V", "$PZEBS,ANR,OFF"}, 100.0},
        {{"$PZEBS,ANH,1.800,V", "$PZEBS,ANR,ARP"}, 100.0},
        {{"$PZEBS,ANT,1.500,0.900,0.050"}, 98.8}, // a slant 1.5 over a radius 0.9: 1.2 vertical
        {{"$PZEBS,ANH,1.300,S"}, 98.7},           // no radius known: the slant height as it is
    };
    for (const Case& c : cases) {
        // A new state for each row keeps the antenna height of one case out of the next.
        ReceiverState fresh;
        for (const std::string& command : c.commands)
            ASSERT_EQ(WithoutChecksum(HandleCommand(command, fresh).replies.at(0)), "$PZEBR,ACK") << command;
        const std::vector<std::string> gga = SplitFields(EpochSentences(epoch, fresh, {"GGA"}).at(0));
        EXPECT_NEAR(std::stod(gga.at(9)), c.altitude, 1e-9) << (c.commands.empty() ? "" : c.commands.back());
    }
}

} // namespace
} // namespace simreceiver
