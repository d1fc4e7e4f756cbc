// A device root for the tests with a port link "COMn" to a pseudo-terminal whose master end the
// test holds, and a small scripted receiver on that master.
#pragma once

#include "sentences.h"

#include "app/receiver/zeb_gps_com.h"

#include "platform/files/device_root.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test_link {

// Short waits keep failing probes quick; the test receivers answer within milliseconds.
inline ZebGpsCom::Timings FastTimings(uint32_t replyWaitMs) {
    ZebGpsCom::Timings t;
    t.readTimeoutMs = 50;
    t.replyWaitMs = replyWaitMs;
    t.startWaitMs = 2000;
    return t;
}

// The waits for a receiver that answers at the first line speed: the receiver's own reply waits,
// so that a busy machine makes an exchange slower, never a failure (an answer that came after its
// command gave up would be taken for the next command's). A command the script leaves unanswered
// ends when the link has been silent for the silence time, well before the reader's reopen after
// 20 silent reads (5 s), whose purge would drop a reply in flight.
inline ZebGpsCom::Timings AnsweredTimings() {
    ZebGpsCom::Timings t;
    t.readTimeoutMs = 250;
    t.startWaitMs = 30000;
    return t;
}

// Polls `ready` until it holds; false only after a minute, which reports a hang, never slowness.
template <typename Ready> bool Eventually(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A fresh device root (once per process: the root is chosen once) with a Devices folder.
inline std::string DeviceRootForTests() {
    static const std::string root = [] {
        char pattern[] = "/tmp/veltra-receiver-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        std::string path = made ? made : "/tmp/veltra-receiver";
        std::filesystem::create_directories(path + "/Devices");
        files::SetDeviceRoot(path);
        return path;
    }();
    return root;
}

// Links Devices/<name> to a host path.
inline void LinkPort(const std::string& name, const std::string& target) {
    const std::string link = DeviceRootForTests() + "/Devices/" + name;
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(target, link);
}

// The master end of a pseudo-terminal, with the slave linked as a port.
class PtyPort {
public:
    explicit PtyPort(const std::string& portName) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::grantpt(master_);
        ::unlockpt(master_);
        slavePath_ = ::ptsname(master_);
        // Held open so that the slave's settings survive the driver closing it.
        heldSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
        termios tio{};
        ::tcgetattr(heldSlave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(heldSlave_, TCSANOW, &tio);
        LinkPort(portName, slavePath_);
    }
    ~PtyPort() {
        ::close(heldSlave_);
        ::close(master_);
    }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    int Master() const { return master_; }
    // The speed the driver set on the slave, as the master sees it.
    speed_t Speed() const {
        termios tio{};
        ::tcgetattr(master_, &tio);
        return ::cfgetospeed(&tio);
    }
    void Send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Reads what the driver wrote for up to ms milliseconds.
    std::string Receive(int ms) {
        std::string out;
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, ms) > 0) {
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0)
                out.assign(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
};

// A scripted receiver: answers each command line (CR LF removed) with what the script returns,
// and records every line it saw. Runs on its own thread until destroyed.
class ScriptedReceiver {
public:
    using Script = std::function<std::string(const std::string& line, speed_t speed)>;

    ScriptedReceiver(PtyPort& port, Script script) : port_(port), script_(std::move(script)) {
        thread_ = std::thread([this] { Loop(); });
    }
    ~ScriptedReceiver() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void ClearLines() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    void Loop() {
        std::string pending;
        while (!stop_) {
            pending += port_.Receive(20);
            std::size_t end;
            while ((end = pending.find("\r\n")) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                {
                    std::lock_guard lock(mutex_);
                    lines_.push_back(line);
                }
                const std::string reply = script_(line, port_.Speed());
                if (!reply.empty())
                    port_.Send(reply);
            }
        }
    }

    PtyPort& port_;
    Script script_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

} // namespace test_link
