/*
 * Runs the simulated receiver and talks to it through its pseudo-terminal, as a driver would. Most
 * tests start a receiver from a quick configuration, open its slave path at a chosen speed, write
 * commands and judge the bytes that come back, sometimes along with the state and command list the
 * receiver keeps. The path is valid only after a successful start. Output keeps streaming between
 * steps, so tests purge or read away what is queued before they judge the effect of a change.
 */
#include "tools/simreceiver/sim_receiver.h"
#include "tools/simreceiver/caster_fetch.h"


#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "tools/simreceiver/tests/sentence_fields.h"
#include "tools/simreceiver/tests/loopback_caster.h"
#include "tools/simreceiver/tests/slave_line.h"

namespace simreceiver {
namespace {

using namespace std::chrono_literals;
using testing::HasValidChecksum;
using testing::SlaveLine;
using testing::SplitFields;

// Ten epochs a second keep the reading times short, and the fixed start time makes the simulated
// clock independent of the day the tests run. The speed is left at its default, which is the 57600
// that the tests open the line with.
SimConfig FastConfig() {
    SimConfig config;
    config.rate = 10.0;
    config.track.startTime = 1781524800; // 2026-06-15 12:00:00
    return config;
}

// Owns a receiver and starts it on construction. A fatal assertion cannot be used in a
// constructor, so a failed start is only recorded here, and each test must assert started before
// it uses the slave path. Tests declare it before their SlaveLine, so the line is closed before
// the receiver is destroyed.
struct Running {
    explicit Running(SimConfig config) : receiver(std::move(config)) {
        std::string error;
        started = receiver.Start(error);
        EXPECT_TRUE(started) << error;
    }
    SimReceiver receiver;
    bool started = false;
};

// Splits at line feeds and keeps them, because the checksum test needs the full line ending. A
// tail without a line feed is dropped: "a\nbc" gives only "a\n", so a sentence cut by the end of a
// timed read is not counted as bad.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf; (lf = bytes.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(bytes.substr(start, lf + 1 - start));
    return lines;
}

// Looks for the start of a standard sentence or of a receiver reply anywhere in the bytes. A
// command begins with $PZEBQ or $PZEBS, so an echo of one would not count.
bool HasNmeaText(const std::string& bytes) {
    return bytes.find("$GP") != std::string::npos || bytes.find("$PZEBR") != std::string::npos;
}

TEST(SimReceiver, prints_its_banner_then_streams_whole_checksummed_epochs) {
    Running sim(FastConfig());
    ASSERT_TRUE(sim.started);
    SlaveLine line(sim.receiver.SlavePath(), 57600);
    ASSERT_TRUE(line.IsOpen());
    EXPECT_EQ(line.ReadLine(), "RECEIVER VERSION: 4.20\r\n");
    // Reading up to a closing sentence lines the collection up with the start of an epoch;
    // otherwise the exact comparison of the order below could begin in the middle of one.
    ASSERT_FALSE(line.ReadLineWith("$PZEBR,VEC").empty());
    // Two full epochs after the first vector sentence: GGA opens each, VEC closes it.
    std::vector<std::string> headers;
    while (std::count(headers.begin(), headers.end(), "VEC") < 2) {
        const std::string sentence = line.ReadLine();
        ASSERT_FALSE(sentence.empty());
        ASSERT_TRUE(HasValidChecksum(sentence)) << sentence;
        const std::vector<std::string> f = SplitFields(sentence);
        // Brings both header forms to the bare message name: "GPGGA" loses its first two letters
        // and gives "GGA", while "PZEBR,VEC" keeps the name in field 1.
        headers.push_back(f[0] == "PZEBR" ? f[1] : f[0].substr(2));
    }
    const std::vector<std::string> epoch = {"GGA", "ZDA", "GSA", "GST", "VTG", "SGP", "SGL", "VEC"};
    std::vector<std::string> withoutDtm = headers;
    std::erase(withoutDtm, "DTM"); // once a second only
    std::vector<std::string> twice = epoch;
    twice.insert(twice.end(), epoch.begin(), epoch.end());
    EXPECT_EQ(withoutDtm, twice);

    sim.receiver.Stop();
    EXPECT_FALSE(sim.receiver.IsRunning());
    EXPECT_TRUE(sim.receiver.SlavePath().empty());
    std::string error;
    // The same object must be able to start again after a stop. Its path is asked for anew, since
    // the old one was given up.
    ASSERT_TRUE(sim.receiver.Start(error)) << error;
    SlaveLine again(sim.receiver.SlavePath(), 57600);
    EXPECT_FALSE(again.ReadLineWith("$GPGGA").empty());
}

TEST(SimReceiver, sends_noise_and_ignores_commands_at_any_other_speed) {
    Running sim(FastConfig());
    ASSERT_TRUE(sim.started);
    for (int wrong : {9600, 115200, 4800}) {
        SlaveLine line(sim.receiver.SlavePath(), wrong);
        // The constructor opens the line before it sets the speed, so bytes may already be queued
        // that were not sent for this speed.
        line.Purge();
        ASSERT_TRUE(line.Write("$PZEBQ,PRT\r\n"));
        const std::string noise = line.ReadFor(500ms);
        EXPECT_GT(noise.size(), 100u) << wrong;
        EXPECT_FALSE(HasNmeaText(noise)) << wrong;
    }
    // Three commands were written at wrong speeds, and none may have been recorded.
    EXPECT_TRUE(sim.receiver.ReceivedCommands().empty());

    SlaveLine line(sim.receiver.SlavePath(), 57600);
    line.Purge();
    ASSERT_TRUE(line.Write("$PZEBQ,PRT\r\n"));
    const std::string reply = line.ReadLineWith("$PZEBR,PRT");
    EXPECT_TRUE(reply.starts_with("$PZEBR,PRT,A,8*")) << reply;
    EXPECT_EQ(sim.receiver.ReceivedCommands(), std::vector<std::string>{"$PZEBQ,PRT"});
}

TEST(SimReceiver, takes_a_new_rate_for_its_own_port_after_acknowledging_at_the_old_one) {
    Running sim(FastConfig());
    ASSERT_TRUE(sim.started);
    SlaveLine line(sim.receiver.SlavePath(), 57600);
    ASSERT_TRUE(line.Write("$PZEBS,PRT,A,5\r\n"));
    EXPECT_FALSE(line.ReadLineWith("$PZEBR,ACK").empty());
    // The acknowledgement was readable at 57600, so the switch has to come after it. Code 5
    // selects 9600.
    EXPECT_EQ(sim.receiver.BaudRate(), 9600);
    // The slave is still at 57600 while the receiver has moved on, so nothing readable may arrive
    // until the slave follows.
    EXPECT_FALSE(HasNmeaText(line.ReadFor(400ms)));
    line.SetSpeed(9600);
    line.Purge();
    EXPECT_FALSE(line.ReadLineWith("$GPGGA").empty());
    EXPECT_EQ(sim.receiver.State().ports[0].baudCode, 5);
}

TEST(SimReceiver, streams_only_the_messages_enabled_on_its_port) {
    Running sim(FastConfig());
    ASSERT_TRUE(sim.started);
    SlaveLine line(sim.receiver.SlavePath(), 57600);
    ASSERT_TRUE(line.Write("$PZEBS,NME,ALL,A,OFF\r\n"));
    ASSERT_FALSE(line.ReadLineWith("$PZEBR,ACK").empty());
    EXPECT_FALSE(HasNmeaText(line.ReadFor(300ms)));

    // Both commands go out in one write and must be answered separately. The second enables ZDA on
    // port B, so it is acknowledged here but must not appear in this port's stream.
    ASSERT_TRUE(line.Write("$PZEBS,NME,GGA,A,ON,0.10\r\n$PZEBS,NME,ZDA,B,ON,0.10\r\n"));
    std::string bytes = line.ReadFor(1000ms);
    std::vector<std::string> lines = Lines(bytes);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 10), "$PZEBR,ACK");
    EXPECT_EQ(lines[1].substr(0, 10), "$PZEBR,ACK");
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_GE(lines.size(), 4u); // ten a second, less a loaded machine's delays
    // One second at an interval of 0.1 gives about ten sentences; the limit leaves room for two
    // more.
    EXPECT_LE(lines.size(), 12u);
    for (const std::string& sentence : lines)
        EXPECT_TRUE(sentence.starts_with("$GPGGA,")) << sentence;
    EXPECT_EQ(sim.receiver.State().outputs[0], (OutputList{{"GGA", 0.1}}));
}

TEST(SimReceiver, injects_each_fault_while_running_and_recovers_when_cleared) {
    struct Row {
        const char* name;
        SimFaults faults;
        std::function<void(const std::string& bytes, bool answered, SimReceiver& receiver)> check;
    };
    const Row rows[] = {
        {"bad checksums",
         {.badChecksumEvery = 3},
         [](const std::string& bytes, bool answered, SimReceiver&) {
             int bad = 0, good = 0;
             for (const std::string& sentence : Lines(bytes))
                 (HasValidChecksum(sentence) ? good : bad)++;
             // With every third line spoilt, 90 lines would give 30 bad and 60 good, so the good
             // ones must stay ahead.
             EXPECT_GT(bad, 3);
             EXPECT_GT(good, bad);
             EXPECT_TRUE(answered); // the reply itself may be the bad one: it still arrives
         }},
        {"truncated sentences",
         {.truncateEvery = 4},
         [](const std::string& bytes, bool, SimReceiver&) {
             // A cut sentence keeps its dollar sign but loses its line feed, so the difference
             // between the two counts shows how many were cut. The margin of 3 keeps a single
             // sentence cut by the end of the read from passing the test.
             EXPECT_GT(std::count(bytes.begin(), bytes.end(), '$'), std::count(bytes.begin(), bytes.end(), '\n') + 3);
         }},
        {"garbage bytes",
         {.garbageEvery = 5},
         [](const std::string& bytes, bool, SimReceiver&) {
             // Where char is signed, bytes from 128 up are negative and meet the first condition;
             // where it is unsigned, the second catches them, along with 127.
             const auto binary = std::count_if(bytes.begin(), bytes.end(), [](char c) {
                 return (c < 32 && c != '\r' && c != '\n') || static_cast<unsigned char>(c) > 126;
             });
             EXPECT_GT(binary, 10);
             EXPECT_TRUE(HasNmeaText(bytes));
         }},
        {"silence",
         {.silent = true},
         [](const std::string& bytes, bool answered, SimReceiver&) {
             EXPECT_TRUE(bytes.empty());
             EXPECT_FALSE(answered);
         }},
        {"never answers",
         {.neverAnswers = true},
         [](const std::string& bytes, bool answered, SimReceiver& receiver) {
             EXPECT_TRUE(HasNmeaText(bytes));
             EXPECT_FALSE(answered);
             // The command must still be received and recorded; only its answer is withheld.
             EXPECT_EQ(receiver.ReceivedCommands().back(), "$PZEBQ,NPT");
         }},
    };
    // Each fault gets a fresh receiver, so nothing left by one row can affect the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Running sim(FastConfig());
        ASSERT_TRUE(sim.started);
        SlaveLine line(sim.receiver.SlavePath(), 57600);
        sim.receiver.SetFaults(row.faults);
        line.ReadFor(150ms); // what went out before the fault
        line.Purge();
        ASSERT_TRUE(line.Write("$PZEBQ,NPT\r\n"));
        const std::string bytes = line.ReadFor(1200ms);
        row.check(bytes, bytes.find("$PZEBR,NPT,") != std::string::npos, sim.receiver);

        sim.receiver.SetFaults({});
        line.ReadFor(150ms);
        line.Purge();
        // The purge may have removed the front of a sentence. The search skips such a remnant and
        // returns the text from the header on, so the checksum is taken over a whole sentence.
        const std::string sentence = line.ReadLineWith("$GPGGA");
        EXPECT_TRUE(HasValidChecksum(sentence)) << sentence;
    }
}

TEST(SimReceiver, replays_a_recorded_log_epoch_by_epoch) {
    const std::string path = ::testing::TempDir() + "/simreceiver_replay.log";
    const std::vector<std::string> sentences = {
        "$GPGGA,131519.00,4153.85990,N,08738.63638,W,2,12,0.95,218.1,M,-33.8,M,,0000*61\r\n",
        "$GPZDA,131519.00,03,02,2016,00,00*6C\r\n",
        "$GPGGA,131520.00,4153.85993,N,08738.63644,W,2,12,0.95,218.2,M,-33.8,M,,0000*65\r\n",
        "$GPZDA,131520.00,03,02,2016,00,00*66\r\n",
    };
    {
        // The inner scope closes the file, and so flushes it, before the receiver opens it. The
        // comment and the blank line must be skipped, since the first line read back has to be the
        // first sentence.
        std::ofstream file(path, std::ios::binary);
        file << "# Source: a test capture\n\n";
        for (const std::string& s : sentences)
            file << s.substr(0, s.size() - 2) << "\n"; // LF only: replay restores CR LF
    }
    SimConfig config = FastConfig();
    config.replayFile = path;
    config.replayLoop = false;
    // A banner would arrive ahead of the first replayed sentence and break the line-by-line
    // comparison.
    config.banner = false;
    Running sim(config);
    ASSERT_TRUE(sim.started);
    SlaveLine line(sim.receiver.SlavePath(), 57600);
    for (const std::string& expected : sentences)
        EXPECT_EQ(line.ReadLine(), expected);
    EXPECT_TRUE(line.ReadFor(300ms).empty());
    // The four sentences carry two times, 131519 and 131520, and so count as two epochs.
    EXPECT_EQ(sim.receiver.EpochCount(), 2u);

    SimConfig missing = FastConfig();
    missing.replayFile = path + ".absent";
    SimReceiver receiver(missing);
    std::string error;
    EXPECT_FALSE(receiver.Start(error));
    EXPECT_NE(error.find(".absent"), std::string::npos) << error;
}

TEST(SimReceiver, refuses_a_configuration_it_cannot_run) {
    struct Row {
        const char* name;
        std::function<void(SimConfig&)> change;
    } rows[] = {
        {"baud rate", [](SimConfig& c) { c.baudRate = 14400; }},
        {"port", [](SimConfig& c) { c.port = 6; }},
        {"rate", [](SimConfig& c) { c.rate = 0.0; }},
        {"model", [](SimConfig& c) { c.model = 11; }},
    };
    // Each row spoils one value of a configuration that otherwise starts, so the refusal can be
    // put down to that value.
    for (const Row& row : rows) {
        SimConfig config = FastConfig();
        row.change(config);
        SimReceiver receiver(config);
        std::string error;
        EXPECT_FALSE(receiver.Start(error)) << row.name;
        EXPECT_FALSE(error.empty()) << row.name;
        EXPECT_FALSE(receiver.IsRunning()) << row.name;
    }
}

TEST(SimReceiver, caster_fetch_loads_the_table_of_a_loopback_caster_with_the_login_and_refuses_others) {
    testing::LoopbackCaster caster("SOURCETABLE 200 OK\r\nSTR;LOOP1;Here;RTCM 3.3;1005(10);2;GPS;NET;SVN;46.05;14.50;1;0;sim;none;B;N;4800;\r\n"
                          "ENDSOURCETABLE\r\n");
    ASSERT_GT(caster.Port(), 0);
    SimConfig config = FastConfig();
    config.casterFetch = true;
    Running sim(config);
    ASSERT_TRUE(sim.started);
    SlaveLine line(sim.receiver.SlavePath(), 57600);
    // The parameters come before the load command in the same write, because the load uses the
    // address, port and login they set.
    ASSERT_TRUE(line.Write("$PZEBS,NTR,PAR,ADD,127.0.0.1,PRT," + std::to_string(caster.Port()) +
                           ",LGN,user,PWD,secret,TYP,0\r\n$PZEBS,NTR,LOD\r\n"));
    EXPECT_FALSE(line.ReadLineWith("$PZEBR,NTR,OK", 15000ms).empty());
    // "user:secret" in base64.
    EXPECT_NE(caster.Request().find("GET / HTTP/1.0\r\n"), std::string::npos);
    EXPECT_NE(caster.Request().find("Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
    ASSERT_TRUE(line.Write("$PZEBQ,NTR,TBL\r\n"));
    EXPECT_FALSE(line.ReadLineWith("STR;LOOP1;Here;", 5000ms).empty());
    EXPECT_FALSE(line.ReadLineWith("ENDSOURCETABLE", 5000ms).empty());

    // An address off the machine is never reached: the load fails at once.
    ASSERT_TRUE(line.Write("$PZEBS,NTR,PAR,ADD,192.0.2.1,PRT,2101,LGN,,PWD,,TYP,0\r\n$PZEBS,NTR,LOD\r\n"));
    EXPECT_FALSE(line.ReadLineWith("$PZEBR,NTR,FAIL", 5000ms).empty());
}

TEST(SimReceiver, a_reply_delay_holds_every_answer_back) {
    SimConfig config = FastConfig();
    config.replyDelayMs = 500;
    Running sim(config);
    ASSERT_TRUE(sim.started);
    SlaveLine line(sim.receiver.SlavePath(), 57600);
    line.ReadLineWith("$GPGGA");
    ASSERT_TRUE(line.Write("$PZEBQ,PRT\r\n"));
    // The wait of 200 ms ends well before the 500 ms delay. Sentences read meanwhile are
    // discarded, and the second call then picks up the late reply.
    EXPECT_TRUE(line.ReadLineWith("$PZEBR,PRT", 200ms).empty()) << "not before the delay";
    EXPECT_FALSE(line.ReadLineWith("$PZEBR,PRT", 5000ms).empty());
    EXPECT_EQ(Base64(""), "");
    // One byte fills two characters and needs two padding signs: 01100001 splits into 24 and 16,
    // which are Y and Q. Two bytes fill three characters and need one sign.
    EXPECT_EQ(Base64("a"), "YQ==");
    EXPECT_EQ(Base64("ab"), "YWI=");
}

} // namespace
} // namespace simreceiver
