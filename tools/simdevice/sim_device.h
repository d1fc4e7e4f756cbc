// A simulated serial field device (a cable locator, the marker locator or the laser rangefinder) on a
// pseudo-terminal, for driver tests and ./run.sh.
//
// A driver opens SlavePath() (or the device root's link to it) as its serial port. The device sends
// one reading every 1 / rate seconds, from a script or generated; at rate 0 it sends only what Send()
// is given. Readings go out readably only while the line speed set on the port equals the device's
// baud rate; at any other speed random bytes of the same length go out instead, as a real UART would
// garble them. Faults can be switched at any time; the cable can be pulled (the pty closes, so the
// driver's reads fail) and plugged in again (a new pty, with the link pointed at it).
//
// It runs on its own thread: Start() opens the pty and starts it, Stop() (or the destructor) ends it.
// Every public member may be called from any thread.
#pragma once

#include "tools/simdevice/device_readings.h"
#include "tools/simline/pseudo_terminal.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace simdevice {

// The "every" counts run over the readings sent; 0 switches one off.
struct DeviceFaults {
    int badChecksumEvery = 0; // every Nth reading carries a wrong checksum (kinds with a checksum)
    int garbageEvery = 0;     // a burst of 16 bytes of line noise (0x80 to 0xFF) before every Nth reading
    bool noEndByte = false;   // readings go out without the bytes that end them
};

struct DeviceConfig {
    DeviceKind kind = DeviceKind::Rd8000;
    int baudRate = 4800;
    double rate = 1.0;                 // readings per second; 0: only Send()
    std::vector<std::string> readings; // a script's readings, sent in a loop; empty: generated
    bool once = false;                 // send the script once, then fall silent
    std::string link;                  // when set, a symbolic link kept pointing at the pty slave
    DeviceFaults faults;
    unsigned seed = 1; // of the random bytes, so runs repeat exactly
};

class SimDevice {
public:
    explicit SimDevice(DeviceConfig config);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // Opens the pty (and the link) and starts the thread. False with a message.
    bool Start(std::string& error);
    void Stop();

    std::string SlavePath() const;
    void SetFaults(const DeviceFaults& faults);
    // Sends one reading now, through the faults, as the next of the count.
    void Send(const std::string& reading);
    // Bytes sent as they are, past the faults and the count (a test's own noise).
    void SendRaw(const std::string& bytes);
    // Pulls the cable: the pty closes and nothing is sent until PlugIn().
    void PullCable();
    // Plugs the cable in again on a new pty; the link follows it. False with a message.
    bool PlugIn(std::string& error);
    bool Plugged() const;
    // Readings sent so far (garbled ones included).
    std::uint64_t ReadingsSent() const;

private:
    void Run();
    void SendReading(const std::string& reading);
    void Write(const std::string& bytes);
    bool OpenLine(std::string& error);

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable wake_;
    DeviceConfig config_;
    simline::PseudoTerminal pty_;
    bool plugged_ = false;
    bool stopping_ = false;
    std::size_t next_ = 0;   // next script reading
    unsigned generated_ = 0; // next generated reading
    std::uint64_t sent_ = 0;
    std::mt19937 random_;
    std::thread thread_;
};

} // namespace simdevice
