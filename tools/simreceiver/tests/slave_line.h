// The driver's end of the simulated line in tests: the pty slave opened raw at a chosen speed, with
// line and byte reads that give up after a time-out instead of blocking a test for ever.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "tools/simline/pseudo_terminal.h"

namespace simreceiver::testing {

class SlaveLine {
public:
    SlaveLine(const std::string& path, int baud) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        SetSpeed(baud);
    }
    ~SlaveLine() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SlaveLine(const SlaveLine&) = delete;
    SlaveLine& operator=(const SlaveLine&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    bool SetSpeed(int baud) {
        termios mode{};
        if (fd_ < 0 || tcgetattr(fd_, &mode) != 0)
            return false;
        cfmakeraw(&mode);
        cfsetspeed(&mode, simline::SpeedFromBaud(baud));
        return tcsetattr(fd_, TCSANOW, &mode) == 0;
    }

    // Drops what the simulator sent so far (a driver purges its port the same way).
    void Purge() {
        tcflush(fd_, TCIFLUSH);
        pending_.clear();
    }

    bool Write(const std::string& text) { return ::write(fd_, text.data(), text.size()) == ssize_t(text.size()); }

    // Next line up to and including its line feed; empty when none completes within the time-out.
    std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const size_t lf = pending_.find('\n');
            if (lf != std::string::npos) {
                std::string line = pending_.substr(0, lf + 1);
                pending_.erase(0, lf + 1);
                return line;
            }
            if (!Fill(end))
                return {};
        }
    }

    // The first line holding the text, from the text on (a reply may follow a sentence that a fault or
    // noise left without its line feed); empty when none comes in time.
    std::string ReadLineWith(const std::string& text,
                             std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return {};
            std::string line = ReadLine(left);
            if (line.empty())
                return {};
            const size_t at = line.find(text);
            if (at != std::string::npos)
                return line.substr(at);
        }
    }

    // Every byte that arrives during the given time.
    std::string ReadFor(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (Fill(end)) {
        }
        std::string all;
        all.swap(pending_);
        return all;
    }

private:
    // Reads what is there, waiting until the deadline for the first byte; false when nothing came.
    bool Fill(std::chrono::steady_clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{fd_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        pending_.append(buffer, static_cast<size_t>(count));
        return true;
    }

    int fd_;
    std::string pending_;
};

} // namespace simreceiver::testing
