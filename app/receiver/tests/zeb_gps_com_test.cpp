#include "app/receiver/command_observer.h"
#include "app/receiver/zeb_gps_com.h"

#include "sentences.h"
#include "test_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

namespace {

using test_link::PtyPort;
using test_link::ScriptedReceiver;
using test_sentences::Nmea;

// Short waits keep the failing probes quick; the receiver answers within milliseconds.

// A receiver on port B that only hears the driver at its own line speed.
struct ReceiverScript {
    speed_t speed = B19200;
    std::string ridFields = "KX,1,SxxxGxxx,4,5";
    bool refuseSettings = false;
    bool noiseBeforeReplies = false;
    int npt[2] = {0, 1};

    std::string operator()(const std::string& line, speed_t lineSpeed) const {
        if (lineSpeed != speed)
            return {};
        std::string reply;
        if (noiseBeforeReplies)
            reply += Nmea("PZEBR,GLO,ON") + "\x01garbage$GPGGA,12*00\r\n";
        if (line == "$PZEBQ,PRT")
            return reply + Nmea("PZEBR,PRT,B,6");
        if (line == "$PZEBQ,RID")
            return reply + Nmea("PZEBR,RID," + ridFields);
        if (line == "$PZEBQ,NPT")
            return reply + Nmea("PZEBR,NPT," + std::to_string(npt[0]) + "," + std::to_string(npt[1]));
        if (line == "$PZEBQ,VERSION")
            return reply + "RECEIVER VERSION: 4.20\r\nSYS fw: S4.20.17\r\nGNSS fw: G5.01.03\r\nREADY\r\n";
        if (line.rfind("$PZEBQ,NMO,", 0) == 0)
            return reply + Nmea("PZEBR,NMO,B,6,1.00,2,GGA,0.20,DTM,1.00");
        if (line.rfind("$PZEBS,", 0) == 0)
            return reply + Nmea(refuseSettings ? "PZEBR,NAK" : "PZEBR,ACK");
        return {};
    }
};

std::vector<std::string> SettingsSent(ScriptedReceiver& receiver) {
    std::vector<std::string> out;
    for (const std::string& line : receiver.Lines())
        if (line.rfind("$PZEBS,NME", 0) == 0 || line.rfind("$PZEBS,VXC", 0) == 0 || line.rfind("$PZEBS,NPT", 0) == 0)
            out.push_back(line);
    return out;
}

TEST(ZebGpsCom, open_finds_the_baud_rate_identifies_and_sets_up_the_output) {
    const struct {
        const char* rid;
        int rate;
        std::vector<std::string> expected;
    } cases[] = {
        {"KX,1,SxxxGxxx,4,5",
         5,
         {"$PZEBS,NPT,1,0", "$PZEBS,NME,ALL,B,OFF", "$PZEBS,NME,GGA,B,ON,0.20", "$PZEBS,NME,GSA,B,ON,0.20",
          "$PZEBS,NME,GSV,B,OFF", "$PZEBS,NME,SGP,B,ON,0.20", "$PZEBS,NME,SGL,B,ON,0.20", "$PZEBS,NME,GST,B,ON,0.20",
          "$PZEBS,NME,ZDA,B,ON,0.20", "$PZEBS,NME,VEC,B,ON,0.20", "$PZEBS,NME,VTG,B,ON,0.20",
          "$PZEBS,NME,DTM,B,ON,1.00", "$PZEBS,VXC,DTM,ON"}},
        {"RX9B,1,X,4,5",
         1,
         {"$PZEBS,NPT,1,0", "$PZEBS,NME,ALL,B,OFF", "$PZEBS,NME,GGA,B,ON,1.00", "$PZEBS,NME,GSA,B,ON,1.00",
          "$PZEBS,NME,GSV,B,OFF", "$PZEBS,NME,SGP,B,ON,1.00", "$PZEBS,NME,SGL,B,ON,1.00", "$PZEBS,NME,SQZ,B,ON,1.00",
          "$PZEBS,NME,SSB,B,ON,1.00", "$PZEBS,NME,GST,B,ON,1.00", "$PZEBS,NME,ZDA,B,ON,1.00",
          "$PZEBS,NME,VCT,B,ON,1.00", "$PZEBS,NME,VTG,B,ON,1.00", "$PZEBS,NME,DTM,B,ON,1.00", "$PZEBS,VXC,DTM,ON"}},
    };
    for (const auto& k : cases) {
        PtyPort pty("COM3");
        ReceiverScript script;
        script.ridFields = k.rid;
        ScriptedReceiver receiver(pty, script);
        // Each silent speed costs one wait; the answered exchanges must not race a short one.
        ZebGpsCom driver(test_link::FastTimings(3000));
        driver.SetNmeaRate(k.rate);
        ASSERT_TRUE(driver.Open(L"COM3:")) << k.rid;
        EXPECT_EQ(pty.Speed(), static_cast<speed_t>(B19200));
        EXPECT_EQ(driver.CurrentPort(), 1);
        EXPECT_TRUE(driver.IsReaderRunning());
        EXPECT_EQ(SettingsSent(receiver), k.expected) << k.rid;

        // Four silent rates, then the probe that was heard and the check.
        const auto lines = receiver.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "$PZEBQ,PRT"), 6);

        receiver.ClearLines();
        EXPECT_EQ(driver.Close(), 0);
        EXPECT_FALSE(driver.IsReaderRunning());
        EXPECT_FALSE(driver.IsOpen());
        const std::vector<std::string> closing = {"$PZEBS,NME,ALL,B,OFF", "$PZEBS,NPT,0,1"};
        EXPECT_EQ(SettingsSent(receiver), closing) << "output off, the receiver's own NPT back";
    }
}

TEST(ZebGpsCom, commands_wait_for_their_own_reply_and_fail_on_nak) {
    PtyPort pty("COM3");
    ReceiverScript script;
    script.speed = B57600; // the first rate probed: no probe waits for silence
    script.noiseBeforeReplies = true;
    ScriptedReceiver receiver(pty, script);
    ZebGpsCom driver(test_link::AnsweredTimings());
    ASSERT_TRUE(driver.Open(L"COM3"));

    int port = -1, baud = -1;
    EXPECT_TRUE(driver.QueryPort(port, baud)) << "an unrelated reply first does not end the wait";
    EXPECT_EQ(port, 1);
    EXPECT_EQ(baud, 6);
    std::wstring gnss, system, version;
    EXPECT_TRUE(driver.QueryVersion(gnss, system, version));
    EXPECT_EQ(gnss, L"G5.01.03");
    EXPECT_EQ(system, L"S4.20.17");
    EXPECT_EQ(version, L"4.20");
    NmeaOutputReply nmo;
    EXPECT_TRUE(driver.QueryNmeaOutput(1, nmo));
    EXPECT_EQ(nmo.entries[0].code, 2);
    EXPECT_FLOAT_EQ(nmo.entries[0].period, 0.2f);
    int model = -1;
    EXPECT_TRUE(driver.QueryReceiverId(model, 0));
    EXPECT_EQ(model, 5);

    receiver.ClearLines();
    EXPECT_TRUE(driver.SetNmeaMessage(10, 2, 1, 1.0f));
    EXPECT_TRUE(driver.SetPortSettings(4, 7, 0));
    EXPECT_TRUE(driver.SetPortMode(3, 1));
    EXPECT_FALSE(driver.SetPortSettings(1, 10, 0)) << "no command for a baud code above 9";
    EXPECT_FALSE(driver.SetNmeaMessage(1, 23, 1, 1.0f)) << "no message 23";
    const std::vector<std::string> sent = {"$PZEBS,NME,GGA,O,ON,1.00", "$PZEBS,PRT,A,7,ON", "$PZEBS,MDP,D,422"};
    EXPECT_EQ(receiver.Lines(), sent);
    driver.Close();
}

TEST(ZebGpsCom, refused_settings_return_false) {
    PtyPort pty("COM3");
    ReceiverScript script;
    script.speed = B57600; // the first rate probed: no probe waits for silence
    script.refuseSettings = true;
    ScriptedReceiver receiver(pty, script);
    ZebGpsCom driver(test_link::AnsweredTimings());
    ASSERT_TRUE(driver.Open(L"COM3"));
    EXPECT_FALSE(driver.SetNmeaMessage(1, 2, 1, 1.0f));
    EXPECT_FALSE(driver.EnableA2dOutput());
    EXPECT_FALSE(driver.SetNpt(1, 0));
}

TEST(ZebGpsCom, a_receiver_that_never_answers_fails_open_in_bounded_time) {
    PtyPort pty("COM3");
    ReceiverScript script;
    script.speed = B0; // hears nothing at any probe rate
    ScriptedReceiver receiver(pty, script);
    ZebGpsCom driver(test_link::FastTimings(400));
    EXPECT_FALSE(driver.Open(L"COM3"));
    EXPECT_FALSE(driver.IsReaderRunning());
    EXPECT_TRUE(driver.IsOpen()) << "the port stays open for the caller to close";
    const auto lines = receiver.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$PZEBQ,PRT"), 6) << "one probe per rate";
    int port, baud;
    EXPECT_FALSE(driver.QueryPort(port, baud)) << "no reader: fails at once";
    EXPECT_EQ(driver.Close(), 0);

    ZebGpsCom missing(test_link::FastTimings(400));
    EXPECT_FALSE(missing.Open(L"COM5:"));
    EXPECT_FALSE(missing.IsOpen());
}

// The driver with a count of the reader's reopens of a silent port.
class ReopenCountingCom : public ZebGpsCom {
public:
    using ZebGpsCom::ZebGpsCom;
    ~ReopenCountingCom() override { StopReader(); }
    bool Reopen() override {
        ++reopens;
        return ZebGpsCom::Reopen();
    }
    std::atomic<int> reopens{0};
};

TEST(ZebGpsCom, streams_epochs_survives_faults_and_stops_in_its_destructor) {
    PtyPort pty("COM3");
    ReceiverScript script;
    script.speed = B57600; // the first rate probed: no probe waits for silence
    ScriptedReceiver receiver(pty, script);
    auto driver = std::make_unique<ReopenCountingCom>(test_link::AnsweredTimings());
    ASSERT_TRUE(driver->Open(L"COM3"));
    // One epoch wait is the receiver's 1.5 s; a busy machine may need more of them.
    const auto epoch = [&] { return test_link::Eventually([&] { return driver->WaitForEpoch(); }); };

    const std::string gga = Nmea("GPGGA,120000.00,4807.0,N,01131.0,E,4,10,0.9,500.000,M,47.000,M,1.0,0007");
    const std::string vec = Nmea("PZEBR,VEC,3,0,0.0,0.0,0.0,0.0");
    // Damaged, cut and garbled sentences between two good epochs.
    pty.Send(gga + vec);
    ASSERT_TRUE(epoch());
    pty.Send(test_sentences::Damaged("GPGGA,120001.00,1.0,N,1.0,E,1,05,0.9,1.000,M,1.000,M,,") + gga.substr(0, 20) +
             "\xff\xfe garbage \r\n" + std::string(40000, 'x') + gga + Nmea("PZEBR,VEC,2,0,0.0,1.0,2.0,2.0"));
    ASSERT_TRUE(epoch());
    GpsPositionRecord pos;
    ASSERT_TRUE(driver->GetPosition(pos));
    EXPECT_EQ(pos.fixStatus, 4);
    EXPECT_NEAR(pos.latitude, 48 + 7.0 / 60, 1e-12);
    EXPECT_EQ(pos.stationId, 7);
    float speed = 0;
    EXPECT_TRUE(driver->GetSpeed(speed));
    EXPECT_FLOAT_EQ(speed, 3.0f);

    // Silence long enough for a reopen (20 reads of 50 ms), then the stream goes on. A later
    // reopen may purge what was sent just before it: the receiver goes on sending, as one does.
    const int reopensBefore = driver->reopens;
    ASSERT_TRUE(test_link::Eventually([&] { return driver->reopens > reopensBefore; }));
    EXPECT_TRUE(driver->IsReaderRunning());
    EXPECT_TRUE(test_link::Eventually([&] {
        pty.Send(gga + vec);
        return driver->WaitForEpoch();
    }));

    // No Close: the destructor stops the reader by itself.
    driver.reset();
}

} // namespace

// A receiver that has gone quiet, or whose line has ended, fails a command without its reply wait:
// a long one (here ten minutes) would otherwise hold the caller (start-up, Exit) for all of it.
TEST(ZebGpsCom, a_silent_or_ended_link_fails_commands_without_their_full_wait) {
    auto timings = test_link::FastTimings(600000);
    timings.readTimeoutMs = 250; // no reopen (20 silent reads) within the pause below
    timings.silenceMs = 2000;
    std::atomic<bool> mute{false};
    ReceiverScript script;
    script.speed = B57600; // the first rate probed: no probe waits for silence
    // A command that waited for its reply would still be waiting after the minute given here.
    const auto failsWithoutItsWait = [](auto&& command) {
        auto done = std::async(std::launch::async, command);
        if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            ADD_FAILURE() << "hang: the command waits for the reply of a silent receiver";
            return;
        }
        EXPECT_FALSE(done.get());
    };
    {
        PtyPort pty("COM3");
        ScriptedReceiver receiver(
            pty, [&](const std::string& line, speed_t speed) { return mute ? std::string() : script(line, speed); });
        ZebGpsCom driver(timings);
        ASSERT_TRUE(driver.Open(L"COM3"));
        std::vector<std::string> observed;
        {
            ScopedCommandObserver observer([&](const std::string& command) { observed.push_back(command); });
            ASSERT_TRUE(driver.SetNmeaMessage(10, 2, 1, 1.0f)) << "a receiver that answers is not cut short";
        }
        EXPECT_EQ(observed, std::vector<std::string>{"$PZEBS,NME,GGA,O,ON,1.00"}) << "without checksum and line end";
        // A receiver that says nothing unasked is not gone: after a pause longer than the silence
        // time it still has that time to answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(timings.silenceMs + 100));
        EXPECT_TRUE(driver.SetNmeaMessage(10, 2, 1, 1.0f)) << "a pause is not a silent receiver";
        mute = true;
        int port = 0, baud = 0;
        failsWithoutItsWait([&] { return driver.QueryPort(port, baud); });
        failsWithoutItsWait([&] { return driver.SetNmeaMessage(10, 2, 1, 1.0f); });
        ASSERT_TRUE(driver.Reader().LinkSilent()) << "a command heard nothing: the receiver counts as gone";
        failsWithoutItsWait([&] { return driver.SetNmeaMessage(10, 2, 1, 1.0f); });
    }
}
