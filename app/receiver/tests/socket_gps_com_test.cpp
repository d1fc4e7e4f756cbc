// The Bluetooth link and driver without Bluetooth: the link's connection logic with a fake radio
// and a socket pair in place of the RFCOMM connection, and the whole driver over that pair.
#include "app/receiver/bluetooth_socket_method.h"
#include "app/receiver/socket_gps_com.h"

#include "app/config/bluetooth_services.h"
#include "platform/time/tick_count.h"

#include "sentences.h"
#include "test_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using test_sentences::Nmea;

// The radio interface is a pair of plain functions without an object, so the on/off state has to
// be static. Set always refuses: when the radio is off, the link cannot turn it on and has to give
// up.
struct FakeRadio {
    static inline std::atomic<bool> on{true};
    static bool Get(bluetooth::RadioMode& mode, std::string&) {
        mode = on ? bluetooth::RadioMode::Connectable : bluetooth::RadioMode::Off;
        return true;
    }
    static bool Set(bluetooth::RadioMode, std::string& error) {
        error = "refused";
        return false;
    }
};
// The link code is handed the address of this object, so it needs to live for the whole program
// and not just for one test.
const BluetoothRadio kFakeRadio = {FakeRadio::Get, FakeRadio::Set};

// A receiver at the far end of a socket pair: answers lines like the scripted serial receiver.
class SocketPeer {
public:
    SocketPeer() {
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        // Either end can read and write. The near end is meant for the link, the far end stays
        // with this object's thread.
        near_ = pair[0];
        far_ = pair[1];
        thread_ = std::thread([this] { Loop(); });
    }
    ~SocketPeer() {
        // The thread is joined before far_ is closed, so it never polls a closed descriptor. The
        // near end is closed here only if no link took it; once adopted it belongs to the link's
        // socket, and a second close could hit an unrelated descriptor that got the same number.
        stop_ = true;
        thread_.join();
        ::close(far_);
        if (!adopted_)
            ::close(near_);
    }
    // The end the link adopts (once).
    int TakeNearEnd() {
        // Marks the end as given away, so the destructor leaves it alone. A peer can therefore
        // serve one successful connection only.
        adopted_ = true;
        return near_;
    }
    void Answer(const std::string& line, const std::string& reply) {
        std::lock_guard lock(m_);
        // The key is the whole command line without CR LF. The reply is sent exactly as given, so
        // it must already have its checksum and line end, which is why callers build it with
        // Nmea().
        replies_[line] = reply;
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_);
        return lines_;
    }
    void Send(const std::string& bytes) {
        // An empty string stands for "no reply". MSG_NOSIGNAL is needed because writing after the
        // link has closed its end would otherwise raise SIGPIPE and end the test program.
        if (!bytes.empty())
            (void)::send(far_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

private:
    void Loop() {
        std::string pending;
        while (!stop_) {
            // The 20 ms limit lets the loop look at stop_ regularly, so the destructor does not
            // wait long on a quiet line.
            pollfd p{far_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(far_, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            pending.append(buffer, static_cast<std::size_t>(n));
            // A stream socket keeps no message limits: one read may bring half a command or
            // several. Complete lines are taken off the front and the rest waits for more. For
            // "$PZEBQ,PRT" the end is found at 10 and 12 characters are removed.
            for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                std::string reply;
                {
                    std::lock_guard lock(m_);
                    lines_.push_back(line);
                    // A scripted reply comes first. Without one, a $PZEBS command is acknowledged,
                    // and other lines get no answer, so the driver's query runs into its time-out.
                    // The reply is sent after the lock is released, so a slow send does not block
                    // Lines().
                    if (auto it = replies_.find(line); it != replies_.end())
                        reply = it->second;
                    else if (line.rfind("$PZEBS,", 0) == 0)
                        reply = Nmea("PZEBR,ACK");
                }
                Send(reply);
            }
        }
    }

    int near_ = -1, far_ = -1;
    bool adopted_ = false;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::map<std::string, std::string> replies_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

class BluetoothLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is static and outlives a test. The table test below ends with the radio off, so
        // each test has to turn it on again.
        FakeRadio::on = true;
        SetBluetoothRadio(&kFakeRadio);
    }
    void TearDown() override { SetBluetoothRadio(nullptr); }
};

// A connector that records its calls and connects to the peer when the address is the one given.
struct PairConnector {
    SocketPeer* peer = nullptr;
    uint64_t reachable = 0;
    std::vector<std::pair<uint64_t, int>> calls;
    CBluetoothSocketMethod::Connector Get() {
        // The lambda keeps a pointer to this connector, which must therefore outlive the link that
        // uses it. The call is recorded before the outcome is decided, so failed attempts count as
        // well.
        return [this](bluetooth::RfcommSocket& socket, bluetooth::Address address, int channel, std::string& error) {
            calls.push_back({address, channel});
            if (!peer || address != reachable) {
                error = "no device";
                return false;
            }
            socket.Adopt(peer->TakeNearEnd());
            return true;
        };
    }
};

TEST_F(BluetoothLinkTest, open_tries_the_parsed_address_once_plus_the_retries) {
    SocketPeer peer;
    const struct {
        const wchar_t* device;
        bool radio;
        int32_t code;
        std::size_t tries;
    } cases[] = {
        {L"Rover (0011A2B3C4D5):3", true, CComMethod::kOk, 1},
        {L"Rover 0011A2B3C4D5:3", true, CComMethod::kConnectFailed, 3}, // no address: 0 never connects
        {L"Rover (0011A2B3C4D5):3", false, CComMethod::kConnectFailed, 0},
    };
    for (const auto& c : cases) {
        // A new connector for each row, so the recorded calls start at none. Only the first row
        // may connect, since the peer's end can be given away once; the others get no peer and
        // always fail.
        PairConnector connector{&peer, 0x0011A2B3C4D5ULL, {}};
        if (c.code != CComMethod::kOk)
            connector.peer = nullptr;
        FakeRadio::on = c.radio;
        CBluetoothSocketMethod link(connector.Get());
        CComSettings settings;
        settings.device = c.device;
        EXPECT_TRUE(link.SetAddress(settings));
        EXPECT_EQ(link.Open(), c.code) << c.tries;
        EXPECT_EQ(link.IsOpen(), c.code == CComMethod::kOk);
        // A first success means a single call. A failing connection is tried once and then twice
        // more, three in all. With the radio off there is no attempt.
        ASSERT_EQ(connector.calls.size(), c.tries);
        if (c.code == CComMethod::kOk) {
            EXPECT_EQ(connector.calls[0].second, 3) << "the device string's channel is the fallback";
            EXPECT_TRUE(link.LastError().empty());
        } else {
            EXPECT_FALSE(link.LastError().empty());
        }
    }
}

TEST_F(BluetoothLinkTest, reads_take_what_waits_up_to_the_buffer_and_time_out_empty) {
    SocketPeer peer;
    PairConnector connector{&peer, 0x001122334455ULL, {}};
    CBluetoothSocketMethod link(connector.Get());
    CComSettings settings;
    settings.device = L"R (001122334455):1";
    link.SetAddress(settings);
    ASSERT_EQ(link.Open(), CComMethod::kOk);
    link.SetTimeout(300);

    char buffer[64];
    // Starts at 99 so the check for 0 shows that Read itself set the count on an empty read.
    int32_t received = 99;
    {
        // With manual ticks the elapsed time can be compared exactly with 300; on the real clock a
        // busy machine would add to it.
        devclock::ScopedManualTicks ticks;
        const uint32_t before = devclock::GetTickCount();
        EXPECT_EQ(link.Read(buffer, sizeof buffer, received), CComMethod::kOk);
        EXPECT_EQ(received, 0);
        EXPECT_EQ(devclock::GetTickCount() - before, 300u) << "an empty read polls for the whole time-out";
    }

    peer.Send(std::string(50, 'x')); // in the pair's buffer once sent
    // Takes 1 of the 50 waiting bytes because the buffer allows no more. The next read has room
    // for 64 and returns the remaining 49 without waiting to fill up.
    EXPECT_EQ(link.Read(buffer, 1, received), CComMethod::kOk);
    EXPECT_EQ(received, 1);
    EXPECT_EQ(link.Read(buffer, sizeof buffer, received), CComMethod::kOk);
    EXPECT_EQ(received, 49);

    EXPECT_EQ(link.Write("$PZEBQ,PRT\r\n", 12), CComMethod::kOk);
    EXPECT_EQ(link.Close(), CComMethod::kOk);
    EXPECT_EQ(link.Read(buffer, 1, received), CComMethod::kNotOpen);
    EXPECT_EQ(link.Write("x", 1), CComMethod::kNotOpen);
}

TEST_F(BluetoothLinkTest, the_system_connection_fails_clearly_without_bluetooth) {
    bluetooth::RfcommSocket probe;
    std::string error;
    // The test needs a system where a Bluetooth socket cannot be created. Where it can, the
    // expected error would not appear, so the test is skipped.
    if (probe.Create(error))
        GTEST_SKIP() << "this kernel has Bluetooth";
    CBluetoothSocketMethod link;
    CComSettings settings;
    settings.device = L"R (001122334455):1";
    link.SetAddress(settings);
    EXPECT_EQ(link.Open(), CComMethod::kConnectFailed);
    EXPECT_FALSE(link.IsOpen());
    // On Linux errno 97 is EAFNOSUPPORT, the address family is not supported. The link has to pass
    // the system's reason on in its error text.
    EXPECT_NE(link.LastError().find("errno 97"), std::string::npos) << link.LastError();
}

TEST_F(BluetoothLinkTest, driver_runs_the_command_set_over_the_link) {
    SocketPeer peer;
    peer.Answer("$PZEBQ,PRT", Nmea("PZEBR,PRT,C,9"));
    peer.Answer("$PZEBQ,RID", Nmea("PZEBR,RID,KX,1,SxxxGxxx,4,5"));
    // The driver must remember these two values when it opens, because Close has to send them back
    // as "$PZEBS,NPT,0,1".
    peer.Answer("$PZEBQ,NPT", Nmea("PZEBR,NPT,0,1"));
    peer.Answer("$PZEBQ,MDM", Nmea("PZEBR,MDM,ONLINE,PTC:1"));
    PairConnector connector{&peer, 0x001122334455ULL, {}};
    auto link = std::make_unique<CBluetoothSocketMethod>(connector.Get());
    // The driver takes ownership of the link, so this pointer is kept to ask about it after Close.
    // It is valid only while the driver exists.
    CBluetoothSocketMethod* raw = link.get();
    SocketGpsCom driver(test_link::AnsweredTimings(), std::move(link));
    EXPECT_FALSE(driver.WriteString("$PZEBQ,PRT\r\n")) << "nothing is sent before the link is open";

    ASSERT_TRUE(driver.Open(L"Rover (001122334455):1"));
    EXPECT_TRUE(driver.IsOpen());
    // The peer answered the port query with C, which is index 2 when A is 0. The setup commands
    // must then name port C too, as the GGA command below shows.
    EXPECT_EQ(driver.CurrentPort(), 2);
    const auto lines = peer.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$PZEBQ,PRT"), 2) << "one probe and the check, no baud search";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "$PZEBS,NME,GGA,C,ON,1.00"), lines.end());

    int gprs = 0, state = 0;
    EXPECT_TRUE(driver.QueryModemSignal(gprs, state));
    // The scripted modem answer "ONLINE,PTC:1" must come back as state 5 with 1 as the other
    // value.
    EXPECT_EQ(state, 5);
    EXPECT_EQ(gprs, 1);
    peer.Send(Nmea("PZEBR,A2D,1,1,0"));

    EXPECT_EQ(driver.Close(), 0);
    EXPECT_FALSE(raw->IsOpen());
    const auto closing = peer.Lines();
    EXPECT_EQ(closing.back(), "$PZEBS,NPT,0,1") << "the receiver's own NPT back";
}

TEST_F(BluetoothLinkTest, driver_without_a_link_never_opens) {
    // Without a link the driver has nothing to send through. Its calls must return false instead
    // of using the null pointer, and Close must still report success.
    SocketGpsCom driver(test_link::FastTimings(400), nullptr);
    EXPECT_FALSE(driver.SetConnection(L"R (001122334455):1"));
    EXPECT_FALSE(driver.Open(L"R (001122334455):1"));
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_FALSE(driver.WriteString("x"));
    EXPECT_EQ(driver.Close(), 0);
}

} // namespace
