// Open over a line that loses or damages replies, and Open given up from another thread.
#include "app/receiver/zeb_gps_com.h"

#include "sentences.h"
#include "test_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>

namespace {

using test_link::PtyPort;
using test_link::ScriptedReceiver;
using test_sentences::Damaged;
using test_sentences::Nmea;

enum class Fault { Checksum, Truncated, Lost };

// How a reply comes out of a damaged line: its checksum wrong, cut before its checksum and line
// end, or not at all while the receiver's stream goes on (a position sentence takes its place).
std::string Spoil(const std::string& body, Fault fault) {
    const std::string stream = Nmea("GPGGA,120000.00,4807.0,N,01131.0,E,1,08,0.9,500.000,M,47.000,M,,");
    switch (fault) {
    case Fault::Checksum:
        return Damaged(body);
    case Fault::Truncated: {
        const std::string whole = Nmea(body);
        return whole.substr(0, whole.size() - 6) + stream;
    }
    case Fault::Lost:
        break;
    }
    return stream;
}

// A receiver on port B at 57600 baud (the first speed probed) whose first `spoiled` replies to each of the open's
// queries are spoiled by the line; every later one comes through.
class NoisyReceiver {
public:
    NoisyReceiver(Fault fault, int spoiled) : fault_(fault), spoiled_(spoiled) {}

    std::string operator()(const std::string& line, speed_t speed) {
        if (speed != B57600)
            return {};
        std::string body;
        if (line == "$PZEBQ,PRT")
            body = "PZEBR,PRT,B,6";
        else if (line == "$PZEBQ,RID")
            body = "PZEBR,RID,KX,1,SxxxGxxx,4,5";
        else if (line == "$PZEBQ,NPT")
            body = "PZEBR,NPT,0,1";
        else if (line.rfind("$PZEBS,", 0) == 0)
            return Nmea("PZEBR,ACK");
        else
            return {};
        std::lock_guard lock(mutex_);
        return asked_[line]++ < spoiled_ ? Spoil(body, fault_) : Nmea(body);
    }

private:
    Fault fault_;
    int spoiled_;
    std::mutex mutex_;
    std::map<std::string, int> asked_;
};

long Count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

TEST(ZebGpsComNoisyLine, open_asks_again_until_a_reply_comes_through) {
    const struct {
        const char* name;
        Fault fault;
        int spoiled;
    } cases[] = {
        {"a wrong checksum once", Fault::Checksum, 1},
        {"cut short twice", Fault::Truncated, 2},
        {"lost twice", Fault::Lost, 2},
        {"wrong checksums four times", Fault::Checksum, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPort pty("COM3");
        NoisyReceiver noisy(c.fault, c.spoiled);
        ScriptedReceiver receiver(pty, [&](const std::string& line, speed_t speed) { return noisy(line, speed); });
        // As with the receiver's own waits, a lost reply is given up when the link has been silent
        // for the silence time (3 s, paid by the lost replies only), and the query asked again
        // still has that time: the stand-in sentence must be heard within it. The reader's reopen
        // after 20 silent reads, whose purge would drop the next reply, comes only after 5 s.
        auto timings = test_link::AnsweredTimings();
        timings.replyWaitMs = 5000;
        ZebGpsCom driver(timings);
        ASSERT_TRUE(driver.Open(L"COM3"));
        int model = 0;
        EXPECT_TRUE(driver.QueryReceiverId(model, 0));
        EXPECT_EQ(model, 5) << "the identification got through in the end";
        const auto lines = receiver.Lines();
        EXPECT_EQ(Count(lines, "$PZEBQ,PRT"), (c.spoiled + 1) + 1)
            << "the probe's query until answered, then the second port query";
        EXPECT_EQ(Count(lines, "$PZEBQ,RID"), c.spoiled + 1);
        EXPECT_EQ(Count(lines, "$PZEBQ,NPT"), c.spoiled + 1);
        EXPECT_EQ(Count(lines, "$PZEBS,NPT,1,0"), 1);
        driver.Close();
    }
}

TEST(ZebGpsComNoisyLine, a_receiver_heard_but_never_answering_fails_after_five_tries_at_its_speed) {
    PtyPort pty("COM3");
    NoisyReceiver noisy(Fault::Checksum, 1000);
    ScriptedReceiver receiver(pty, [&](const std::string& line, speed_t speed) { return noisy(line, speed); });
    // A damaged reply ends its wait at once; it must come within the wait to count as heard, and
    // each of the five silent speeds costs one wait.
    auto timings = test_link::FastTimings(3000);
    timings.readTimeoutMs = 250; // no reopen (20 silent reads) within a wait
    ZebGpsCom driver(timings);
    EXPECT_FALSE(driver.Open(L"COM3"));
    EXPECT_FALSE(driver.IsReaderRunning());
    // 57600 five times, then once each at the five other speeds, where nothing is heard.
    EXPECT_EQ(Count(receiver.Lines(), "$PZEBQ,PRT"), 5 + 5);
    driver.Close();
}

// Exit while the receiver connects: Open gives up when told, however long its waits would run.
TEST(ZebGpsComNoisyLine, abandon_ends_an_open_in_progress) {
    PtyPort pty("COM3");
    std::mutex mutex;
    int probes = 0;
    ScriptedReceiver receiver(pty, [&](const std::string& line, speed_t) {
        if (line == "$PZEBQ,PRT") {
            std::lock_guard lock(mutex);
            ++probes;
        }
        return std::string(); // hears nothing at any speed
    });
    auto timings = test_link::FastTimings(600000); // ten minutes a probe: an hour for the six
    timings.silenceMs = 600000;
    ZebGpsCom driver(timings);
    auto open = std::async(std::launch::async, [&] { return driver.Open(L"COM3"); });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (probes > 0)
                break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hang: the first probe was never sent";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    driver.AbandonOpen();
    ASSERT_EQ(open.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "hang: Open did not give up";
    EXPECT_FALSE(open.get());
    EXPECT_FALSE(driver.IsReaderRunning());
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(probes, 1) << "no further speed is probed";
    }
    int port = 0, baud = 0;
    EXPECT_FALSE(driver.QueryPort(port, baud)) << "an abandoned driver fails at once";
    driver.Close();
}

} // namespace
