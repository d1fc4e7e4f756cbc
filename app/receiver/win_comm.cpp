/*
 * Drives one serial port through a non-blocking descriptor, with poll doing the waiting. Open
 * resolves the name, locks and configures the device, and only then stores the descriptor in fd_,
 * which the other methods load once per call and which Close swaps for -1. Without a descriptor
 * they fail at once. Read and Write measure their time limits against a steady-clock deadline.
 */
#include "app/receiver/win_comm.h"

#include "platform/devices/device_names.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

struct RateCode {
    uint32_t rate;
    speed_t code;
};

constexpr RateCode kRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedCode(uint32_t rate, speed_t& code) {
    for (const RateCode& r : kRates)
        if (r.rate == rate) {
            code = r.code;
            return true;
        }
    return false;
}

uint32_t RateOf(speed_t code) {
    for (const RateCode& r : kRates)
        if (r.code == code)
            return r.rate;
    // A port speed missing from the table yields 0; Open still succeeds and BaudRate then reports
    // 0.
    return 0;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

WinComm::~WinComm() {
    Close();
}

void WinComm::Open(const std::wstring& portName) {
    if (IsOpen())
        return;
    if (portName.empty() || portName.size() > kMaxPortName)
        return;
    std::string hostPath;
    if (!devices::ResolvePort(portName, hostPath))
        return;
    // O_NONBLOCK keeps open from waiting for a carrier and makes a full or empty line return
    // EAGAIN instead of blocking. O_NOCTTY stops the port from becoming the controlling terminal.
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    // Not shared: a second opener of the same port fails, as on the handheld.
    termios tio{};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return;
    }
    const speed_t speed = ::cfgetospeed(&tio);
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a cable without carrier detect still works; CREAD
    // enables reception.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return;
    }
    baudRate_ = RateOf(speed);
    timeouts_.writeMultiplier = 10;
    timeouts_.writeConstant = 1000;
    portName_ = portName;
    // Stored last, so IsOpen turns true only once the rate, time-outs and name are set.
    fd_ = fd;
}

int WinComm::Close() {
    // The exchange lets only one of two concurrent calls get the descriptor, so it is not closed
    // twice.
    const int fd = fd_.exchange(-1);
    if (fd < 0)
        return -1;
    return ::close(fd);
}

bool WinComm::SetBaudRate(uint32_t rate) {
    const int fd = fd_.load();
    speed_t code;
    if (fd < 0 || !SpeedCode(rate, code))
        return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfsetispeed(&tio, code);
    ::cfsetospeed(&tio, code);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    baudRate_ = rate;
    return true;
}

bool WinComm::Read(void* buffer, uint32_t count, uint32_t& bytesRead, uint32_t timeoutMs) {
    bytesRead = 0;
    const int fd = fd_.load();
    if (fd < 0)
        return false;
    // The time-out block is applied by every read itself, so replacing the constant cannot fail.
    if (timeoutMs != timeouts_.readConstant)
        timeouts_.readConstant = timeoutMs;
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        // Recomputed on each pass, so retries do not extend the wait: interrupted 100 ms into 250,
        // the next poll gets 150.
        const int64_t left = deadline - NowMs();
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready < 0 && errno == EINTR)
            continue;
        // A time-out is success with bytesRead 0, which sets a silent line apart from a failed
        // one.
        if (ready == 0)
            return true;
        if (ready > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(fd, buffer, count);
            if (n > 0) {
                bytesRead = static_cast<uint32_t>(n);
                return true;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
        }
        // Hang-up or error: report it only once the time-out has passed.
        const int64_t rest = deadline - NowMs();
        // Poll returns at once on a hang-up; failing 10 ms into a 250 ms time-out, this sleeps the
        // other 240.
        if (rest > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(rest));
        return false;
    }
}

bool WinComm::Write(const void* buffer, uint32_t count, uint32_t& bytesWritten) {
    bytesWritten = 0;
    const int fd = fd_.load();
    if (fd < 0)
        return false;
    // 30 bytes get 10 * 30 + 1000 = 1300 ms. The 64-bit product cannot wrap for large counts.
    const int64_t deadline = NowMs() + int64_t(timeouts_.writeMultiplier) * count + timeouts_.writeConstant;
    const char* bytes = static_cast<const char*>(buffer);
    while (bytesWritten < count) {
        const ssize_t n = ::write(fd, bytes + bytesWritten, count - bytesWritten);
        if (n > 0) {
            bytesWritten += static_cast<uint32_t>(n);
            continue;
        }
        // A full output queue or a signal falls through to the wait below; on failure bytesWritten
        // keeps the part already accepted.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, static_cast<int>(left));
    }
    return true;
}

bool WinComm::Purge(uint32_t flags) {
    const int fd = fd_.load();
    if (fd < 0)
        return false;
    const bool tx = flags & kPurgeTxClear;
    const bool rx = flags & kPurgeRxClear;
    if (!tx && !rx)
        return true;
    // Discards queued bytes in the chosen directions; it does not wait for output to be sent.
    return ::tcflush(fd, tx && rx ? TCIOFLUSH : (tx ? TCOFLUSH : TCIFLUSH)) == 0;
}
