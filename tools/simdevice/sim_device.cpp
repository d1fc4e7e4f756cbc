/*
 * Sends readings over a pseudo-terminal from a thread of its own, paced by a steady clock. Run()
 * picks the next scripted or generated reading and hands it to SendReading(), which counts it,
 * applies the faults and passes the bytes to Write(); Send() enters at SendReading() and SendRaw()
 * at Write(). One mutex guards the pty, the settings and the counters, and the private helpers
 * OpenLine(), SendReading() and Write() expect their caller to hold it. Run() gives it up only
 * while waiting on wake_, which Stop() notifies.
 */
#include "tools/simdevice/sim_device.h"

#include "tools/simline/port_link.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace simdevice {

namespace {

constexpr std::size_t kGarbageBurst = 16;

} // namespace

// The seed is read from config_, not from the parameter, which has been moved from by then; this
// relies on config_ being declared before random_.
SimDevice::SimDevice(DeviceConfig config) : config_(std::move(config)), random_(config_.seed) {}

SimDevice::~SimDevice() {
    Stop();
}

// Pty and link succeed together: when the link cannot be made the pty is closed again, and
// plugged_ is set only after both are there.
bool SimDevice::OpenLine(std::string& error) {
    if (!pty_.Open(config_.baudRate, error))
        return false;
    if (!config_.link.empty() && !simline::LinkPort(config_.link, pty_.SlavePath(), error)) {
        pty_.Close();
        return false;
    }
    plugged_ = true;
    return true;
}

// An earlier run is stopped first, because assigning to a std::thread that is still joinable ends
// the process. The positions and the count of readings sent carry over to the new run.
bool SimDevice::Start(std::string& error) {
    Stop();
    {
        std::lock_guard lock(mutex_);
        if (!OpenLine(error))
            return false;
        // Stop() left this true; the new thread would return at once if it were not cleared first.
        stopping_ = false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SimDevice::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The join happens with the mutex released, since Run() must take it again to see stopping_
    // and return; joining under the lock would deadlock.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    pty_.Close();
    plugged_ = false;
    if (!config_.link.empty())
        simline::UnlinkPort(config_.link);
}

std::string SimDevice::SlavePath() const {
    std::lock_guard lock(mutex_);
    return pty_.SlavePath();
}

void SimDevice::SetFaults(const DeviceFaults& faults) {
    std::lock_guard lock(mutex_);
    config_.faults = faults;
}

void SimDevice::Send(const std::string& reading) {
    std::lock_guard lock(mutex_);
    SendReading(reading);
}

void SimDevice::SendRaw(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    Write(bytes);
}

// The thread goes on and the link stays in place. Scripted and generated positions keep advancing
// while the cable is out, so readings due in that time are skipped, not sent later.
void SimDevice::PullCable() {
    std::lock_guard lock(mutex_);
    pty_.Close();
    plugged_ = false;
}

bool SimDevice::PlugIn(std::string& error) {
    std::lock_guard lock(mutex_);
    if (plugged_)
        return true;
    return OpenLine(error);
}

bool SimDevice::Plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::uint64_t SimDevice::ReadingsSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void SimDevice::Run() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    Clock::time_point due = Clock::now();
    while (!stopping_) {
        if (config_.rate <= 0.0) {
            wake_.wait(lock, [this] { return stopping_; });
            break;
        }
        // Returns false when the time is reached and true when stopping. The first due time is the
        // start itself, so the first reading goes out without delay.
        if (wake_.wait_until(lock, due, [this] { return stopping_; }))
            break;
        const bool scripted = !config_.readings.empty();
        if (scripted && config_.once && next_ >= config_.readings.size()) {
            wake_.wait(lock, [this] { return stopping_; });
            break;
        }
        // The remainder makes the script loop: with 3 readings, next_ at 4 picks index 1, the
        // second one.
        const std::string reading = scripted ? config_.readings[next_++ % config_.readings.size()]
                                             : GeneratedReading(config_.kind, generated_++);
        if (plugged_)
            SendReading(reading);
        // The step is added to the last due time, not to the present, so small delays do not add
        // up: at rate 4 readings fall due at 0, 250 and 500 ms.
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / config_.rate));
        // After a stall carry on from now rather than burst.
        if (due < Clock::now())
            due = Clock::now();
    }
}

// The count rises before the faults are tested, so with N at 3 the readings 3, 6 and 9 are hit.
// The wrong speed comes last and replaces the whole output, noise burst included, by as many
// random bytes.
void SimDevice::SendReading(const std::string& reading) {
    ++sent_;
    const DeviceFaults& faults = config_.faults;
    std::string bytes = reading;
    if (faults.badChecksumEvery > 0 && sent_ % faults.badChecksumEvery == 0)
        bytes = WithBadChecksum(bytes);
    if (faults.noEndByte)
        bytes = WithoutEndBytes(config_.kind, bytes);
    if (faults.garbageEvery > 0 && sent_ % faults.garbageEvery == 0) {
        std::uniform_int_distribution<int> noise(0x80, 0xFF);
        std::string burst(kGarbageBurst, '\0');
        for (char& c : burst)
            c = static_cast<char>(noise(random_));
        bytes = burst + bytes;
    }
    if (pty_.CurrentBaudRate() != config_.baudRate) {
        std::uniform_int_distribution<int> any(0, 255);
        for (char& c : bytes)
            c = static_cast<char>(any(random_));
    }
    Write(bytes);
}

// The master is non-blocking and may take part of the bytes, so done marks where to resume. The
// caller holds mutex_ throughout, also during the wait for room, so other members wait as well.
// With the cable out the descriptor is -1 and the bytes are dropped.
void SimDevice::Write(const std::string& bytes) {
    const int fd = pty_.MasterFd();
    if (fd < 0)
        return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full line: wait for the reader to make room; only a line nobody has read from for a second
        // drops the rest, as a device's output does with no one listening.
        pollfd pfd{fd, POLLOUT, 0};
        if (n < 0 && errno == EAGAIN && ::poll(&pfd, 1, 1000) > 0)
            continue;
        return;
    }
}

} // namespace simdevice
