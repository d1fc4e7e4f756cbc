/*
 * Talks to stream drivers over a pair of FIFOs and hands out integer handles for them. Opening
 * finds both ends in the Devices folder, checks and locks them, and stores them in a process-wide
 * table. A control request looks up its handle, writes one encoded frame and collects bytes until
 * a whole reply is decoded or the deadline passes. The table's mutex guards the handle map, while
 * each device has its own mutex that keeps one request and its reply together.
 */
#include "platform/devices/stream_device.h"

#include "platform/devices/stream_frames.h"
#include "platform/files/device_root.h"
#include "platform/files/name_matching.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace devices {

namespace {

// Owns both descriptors and closes them when the last shared_ptr goes, which also covers an open
// that fails halfway. Closing replyFd releases the lock taken on it.
struct OpenDevice {
    int requestFd = -1;
    int replyFd = -1;
    std::mutex io;
    ~OpenDevice() {
        if (requestFd >= 0)
            ::close(requestFd);
        if (replyFd >= 0)
            ::close(replyFd);
    }
};

// Handles count up from 1 and are not reused after a close, so a stale handle does not reach a
// device opened later.
struct Table {
    std::mutex mutex;
    std::map<int, std::shared_ptr<OpenDevice>> devices;
    int next = 1;
};

Table& Devices() {
    static Table table;
    return table;
}

// "gsr1:" -> "GSR1"; empty for a name with anything but letters and digits.
std::string DeviceKey(const std::wstring& name) {
    std::wstring n = name;
    if (!n.empty() && n.back() == L':')
        n.pop_back();
    if (n.empty())
        return {};
    std::string key;
    for (wchar_t c : n) {
        if (c >= L'a' && c <= L'z')
            c -= 0x20;
        // Refusing other characters keeps dots and slashes out of the file name; the ".reply"
        // suffix is added later by the caller.
        if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return {};
        key += static_cast<char>(c);
    }
    return key;
}

std::string EntryPath(const std::string& folder, const std::string& name) {
    const std::string entry = files::FindEntryIgnoringCase(folder, name);
    return entry.empty() ? std::string() : folder + "/" + entry;
}

// Checks the opened descriptor rather than the path, so the answer concerns the very object that
// will be read or written.
bool IsFifo(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

// Writes all bytes before the deadline without raising SIGPIPE when the reader has gone.
bool WriteAll(int fd, const uint8_t* data, size_t size, std::chrono::steady_clock::time_point deadline) {
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // Remembers a SIGPIPE that was already waiting before this write, so that the cleanup below
    // does not swallow a signal belonging to someone else.
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    // While blocked, a SIGPIPE raised by write stays pending on this thread and the failure shows
    // up as EPIPE.
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    bool ok = true;
    bool broken = false;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The descriptor is non-blocking, so a full FIFO gives EAGAIN. Poll then waits for room,
        // for no longer than what is left until the deadline.
        if (n < 0 && errno == EAGAIN) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ok = false;
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
            continue;
        }
        broken = n < 0 && errno == EPIPE;
        ok = false;
        break;
    }
    // Takes back the SIGPIPE this write caused, without waiting. It must happen before the old
    // mask returns, or the signal would be delivered at that moment.
    if (broken && !wasPending) {
        const timespec none{0, 0};
        sigtimedwait(&pipeOnly, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// Drops whatever an earlier, abandoned request left in the reply FIFO.
void Drain(int fd) {
    uint8_t buffer[512];
    // Ends when read gives -1 on an empty FIFO or 0 when no writer holds it. This relies on
    // O_NONBLOCK; a blocking descriptor would hang here.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

int OpenStreamDevice(const std::wstring& name, bool exclusive) {
    const std::string key = DeviceKey(name);
    if (key.empty())
        return kInvalidDevice;
    const std::string root = files::DeviceRoot();
    const std::string folder = EntryPath(root, "Devices");
    if (folder.empty())
        return kInvalidDevice;
    const std::string requestPath = EntryPath(folder, key);
    const std::string replyPath = EntryPath(folder, key + ".reply");
    if (requestPath.empty() || replyPath.empty())
        return kInvalidDevice;
    auto device = std::make_shared<OpenDevice>();
    // With O_NONBLOCK the read end of a FIFO opens at once even if no writer is there yet.
    device->replyFd = ::open(replyPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (device->replyFd < 0 || !IsFifo(device->replyFd))
        return kInvalidDevice;
    // Without a reader the open fails with ENXIO: nobody serves the driver.
    device->requestFd = ::open(requestPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (device->requestFd < 0 || !IsFifo(device->requestFd))
        return kInvalidDevice;
    // LOCK_NB makes a conflict fail at once instead of waiting. The lock belongs to this open of
    // the file, so a second open within the same process conflicts just as one from another
    // process does.
    if (::flock(device->replyFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        return kInvalidDevice;
    Table& table = Devices();
    std::lock_guard<std::mutex> lock(table.mutex);
    const int handle = table.next++;
    table.devices[handle] = device;
    return handle;
}

bool CloseStreamDevice(int handle) {
    Table& table = Devices();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Drops only the table's reference. A DeviceIoControl already running holds its own, so the
    // descriptors stay open until it returns.
    return table.devices.erase(handle) == 1;
}

int DeviceIoControl(int handle, uint32_t code, const void* input, uint32_t inputLength, void* output,
                    uint32_t outputCapacity, uint32_t* bytesReturned) {
    std::shared_ptr<OpenDevice> device;
    {
        Table& table = Devices();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.devices.find(handle);
        if (it == table.devices.end())
            return 0;
        // Copying the pointer lets the table lock go before any I/O, so a slow driver does not
        // hold up calls on other handles.
        device = it->second;
    }
    if (inputLength > kMaxFramePayload || (inputLength > 0 && input == nullptr) ||
        (outputCapacity > 0 && output == nullptr))
        return 0;
    // Reply frames carry no request number, so two requests in flight on one handle could not be
    // told apart. The deadline is taken after this lock, so time spent waiting for another call is
    // not counted, but writing and reading share the same period.
    std::lock_guard<std::mutex> io(device->io);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    // Must come before the write: a late answer to a request that timed out would otherwise be
    // taken for the reply to this one.
    Drain(device->replyFd);
    StreamRequest request;
    request.code = code;
    const auto* in = static_cast<const uint8_t*>(input);
    request.input.assign(in, in + inputLength);
    request.outputCapacity = outputCapacity;
    const std::vector<uint8_t> frame = EncodeRequest(request);
    if (!WriteAll(device->requestFd, frame.data(), frame.size(), deadline))
        return 0;
    std::vector<uint8_t> received;
    for (;;) {
        StreamReply reply;
        size_t consumed = 0;
        // Decoding starts again from the first byte each round, as a reply may come in pieces. One
        // with 600 output bytes is 608 long: after a read of 512 it is Incomplete, and the
        // remaining 96 complete it.
        const FrameStatus status = DecodeReply(received.data(), received.size(), outputCapacity, reply, consumed);
        if (status == FrameStatus::Invalid)
            return 0;
        if (status == FrameStatus::Complete) {
            // The copy fits because DecodeReply has already refused a length above outputCapacity.
            if (!reply.output.empty())
                std::memcpy(output, reply.output.data(), reply.output.size());
            if (bytesReturned != nullptr)
                *bytesReturned = static_cast<uint32_t>(reply.output.size());
            return reply.result;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remainder is cut to whole milliseconds, so less than one counts as expired.
        if (left.count() <= 0)
            return 0;
        pollfd p{device->replyFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return 0;
        // A timeout or an interrupted poll goes back to the top, where the deadline decides
        // whether to go on.
        if (ready <= 0)
            continue;
        uint8_t buffer[512];
        const ssize_t n = ::read(device->replyFd, buffer, sizeof buffer);
        if (n > 0)
            received.insert(received.end(), buffer, buffer + n);
        else if (n == 0)
            // No writer holds the reply end: poll would report it at once again.
            ::usleep(2000);
    }
}

} // namespace devices
