// The test end of a device's serial line: a device root with Devices/<port> linked to a pseudo-terminal
// whose master the test writes, and waits that give up after a generous time-out instead of hanging.
#pragma once

#include "tools/simline/port_link.h"
#include "tools/simline/pseudo_terminal.h"

#include "platform/files/device_root.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace device_line {

inline constexpr auto kPatience = std::chrono::seconds(20);

// A fresh device root (once per process: the root is chosen once) with a Devices folder.
inline std::string DeviceRoot() {
    static const std::string root = [] {
        char pattern[] = "/tmp/veltra-devices-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        std::string path = made ? made : "/tmp/veltra-devices";
        std::filesystem::create_directories(path + "/Devices");
        files::SetDeviceRoot(path);
        return path;
    }();
    return root;
}

inline std::string PortLink(const std::string& port) {
    return DeviceRoot() + "/Devices/" + port;
}

// A pseudo-terminal linked as Devices/<port>, at the given line speed.
class Line {
public:
    explicit Line(const std::string& port, int baud = 4800) : link_(PortLink(port)) {
        std::string error;
        if (pty_.Open(baud, error))
            simline::LinkPort(link_, pty_.SlavePath(), error);
    }
    ~Line() { simline::UnlinkPort(link_); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool Write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(pty_.MasterFd(), bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EAGAIN)
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the line is full: let the reader drain
            else
                return false;
        }
        return true;
    }
    int BaudRate() const { return pty_.CurrentBaudRate(); }
    // Pulls the cable: the line closes under the driver.
    void Pull() { pty_.Close(); }

private:
    std::string link_;
    simline::PseudoTerminal pty_;
};

// Polls until `done` holds; false when it never did within the patience.
template <class Condition> bool WaitFor(Condition done) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The next record the driver publishes; false when none came.
template <class Driver, class Record> bool NextRecord(Driver& driver, Record& record) {
    return WaitFor([&] { return driver.GetLatestData(record); });
}

} // namespace device_line
