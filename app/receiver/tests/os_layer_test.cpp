/*
 * Exercises the thread, event, lock and serial port wrappers against real threads and a pseudo
 * terminal. Waits return true once an object is signalled and false on a timeout, and the tests
 * build on that to prove that something has, or has not yet, happened. The port tests create the
 * PtyPort first, because it provides the device that WinComm then opens by name.
 */
#include "app/receiver/win_comm.h"
#include "app/receiver/win_thread.h"

#include "test_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <termios.h>
#include <thread>

namespace {

// The members are atomic because the test reads rounds and sets stop while Run is using them on
// the other thread.
class StoppableBody : public IThreadHandler {
public:
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    int Run() override {
        while (!stop) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }
    void RequestStop() override { stop = true; }
};

TEST(WinThread, runs_its_body_until_stopped_and_then_reports_it_ended) {
    StoppableBody body;
    WinThread thread(body);
    EXPECT_TRUE(thread.HasHandle());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Wait(20));
    while (body.rounds.load() == 0) // a loaded machine may not have run it yet
        std::this_thread::yield();
    // The request has to reach the body's RequestStop: Run returns only when stop is set, and the
    // wait below has no time limit.
    thread.RequestStop();
    EXPECT_TRUE(thread.Wait(kInfinite));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_GT(body.rounds.load(), 0);
    // Ending stays visible to every later wait.
    EXPECT_TRUE(thread.Wait(0));
}

TEST(KernelObject, a_null_handle_is_never_signalled) {
    KernelObject none;
    EXPECT_FALSE(none.HasHandle());
    EXPECT_FALSE(none.Wait(0));
    EXPECT_FALSE(none.Wait(10));
}

TEST(Event, auto_reset_releases_one_wait_and_manual_reset_stays_set) {
    AutoResetEvent automatic;
    EXPECT_FALSE(automatic.Wait(0));
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));

    ManualResetEvent manual;
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    // A set from another thread wakes a waiter.
    AutoResetEvent wake;
    // The delay lets the main thread start waiting first. If it does not, the event stays set and
    // the wait still succeeds.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wake.Set();
    });
    EXPECT_TRUE(wake.Wait(kInfinite));
    setter.join();
}

TEST(CriticalSection, is_recursive_and_excludes_other_threads) {
    // counter is a plain long, so it reaches 2 * 2000 = 4000 reliably only if the lock keeps the
    // two threads apart. A lock that was not recursive would block at the inner entry.
    CriticalSection lock;
    long counter = 0;
    const auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            CriticalSection::Lock outer(lock);
            CriticalSection::Lock inner(lock); // the same thread enters again
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 4000);
}

TEST(WinComm, opens_a_port_by_its_device_name_raw_and_exclusive) {
    test_link::PtyPort pty("COM7");
    WinComm port;
    EXPECT_EQ(port.Close(), -1) << "closing a closed port";
    port.Open(L"COM9:");
    EXPECT_FALSE(port.IsOpen()) << "no such device";
    port.Open(L"COM7:");
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetPortName(), L"COM7:");
    EXPECT_EQ(port.GetTimeouts().writeMultiplier, 10u);
    EXPECT_EQ(port.GetTimeouts().writeConstant, 1000u);

    // A second open keeps the first name; a second owner cannot have the port.
    port.Open(L"COM8:");
    EXPECT_EQ(port.GetPortName(), L"COM7:");
    WinComm other;
    other.Open(L"COM7:");
    EXPECT_FALSE(other.IsOpen());

    EXPECT_TRUE(port.SetBaudRate(38400));
    EXPECT_EQ(pty.Speed(), static_cast<speed_t>(B38400));
    // A refused rate must leave the old one in force, so 38400 is still reported.
    EXPECT_FALSE(port.SetBaudRate(12345));
    EXPECT_EQ(port.BaudRate(), 38400u);

    EXPECT_EQ(port.Close(), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Close(), -1);
}

TEST(WinComm, reads_what_arrives_and_times_out_empty) {
    test_link::PtyPort pty("COM7");
    WinComm port;
    port.Open(L"COM7");
    ASSERT_TRUE(port.IsOpen());
    char buffer[64];
    // A value no empty read can give, so the 0 below proves that Read sets it. A timeout is not an
    // error: Read returns true with nothing read.
    uint32_t got = 99;
    EXPECT_TRUE(port.Read(buffer, sizeof buffer, got, 30));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(port.GetTimeouts().readConstant, 30u);

    pty.Send("$PZEBR,ACK\r\n");
    std::string received;
    // The twelve bytes may arrive in pieces, so reads are joined until all are there, or until one
    // fails or times out empty.
    while (received.size() < 12 && port.Read(buffer, sizeof buffer, got, 500) && got > 0)
        received.append(buffer, got);
    EXPECT_EQ(received, "$PZEBR,ACK\r\n");

    uint32_t written = 0;
    EXPECT_TRUE(port.Write("$PZEBQ,PRT\r\n", 12, written));
    EXPECT_EQ(written, 12u);
    EXPECT_EQ(pty.Receive(500), "$PZEBQ,PRT\r\n");

    EXPECT_TRUE(port.Purge(WinComm::kPurgeTxClear | WinComm::kPurgeRxClear));
    port.Close();
    // The false result tells a closed port from a timeout, which returns true.
    EXPECT_FALSE(port.Read(buffer, sizeof buffer, got, 1000)) << "a closed port fails at once";
    EXPECT_FALSE(port.Write("x", 1, written));
}

} // namespace
