/*
 * Fetches the source table of an NTRIP caster on the local machine over one non-blocking TCP
 * connection. FetchSourceTable() resolves the host, takes a loopback address, connects, sends a
 * request and reads until the end marker. Its polls share one deadline, so a slow connect leaves
 * less time for the reading. The first step that fails sets the error message and returns false,
 * with the table left empty.
 */
#include "tools/simreceiver/caster_fetch.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace simreceiver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char kEnd[] = "ENDSOURCETABLE";
// The size is tested before a block is appended, so the text can pass this limit by at most one
// buffer of 4096 bytes.
constexpr std::size_t kMaxTable = 8 * 1024 * 1024;

bool IsLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

// Stops at 0, because poll takes a negative timeout as a wait without end. With 0 it still reports
// a socket that is ready at that moment.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Owns the descriptor, so the returns of the fetch need no close of their own. Copying is deleted
// because two owners would close the same number twice.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

// Three bytes become four digits of 6 bits: "a:b" is 0x613A62, which splits into 24, 19, 41, 34
// and gives "YTpi". The casts to unsigned char matter, since a negative char would set high bits
// and index outside the digits.
std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
    }
    // One or two bytes left over are filled up with zero bits, and = stands for the missing
    // digits: "a" gives "YQ==" and "a:" gives "YTo=".
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
    }
    return out;
}

bool FetchSourceTable(const std::string& host, int port, const std::string& login, const std::string& password,
                      int timeoutMs, std::string& table, std::string& error) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    table.clear();
    if (port <= 0 || port > 65535) {
        error = "no caster port";
        return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        error = "cannot resolve " + host;
        return false;
    }
    const addrinfo* use = nullptr;
    // Takes the first loopback address in the resolver's order and tries no other if that one
    // fails. A host without one is refused before a socket is opened.
    for (const addrinfo* a = found; a != nullptr && use == nullptr; a = a->ai_next)
        if (IsLoopback(a->ai_addr))
            use = a;
    if (use == nullptr) {
        ::freeaddrinfo(found);
        error = host + " is not a loopback address";
        return false;
    }
    Socket socket(::socket(use->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // A non-blocking connect normally reports EINPROGRESS, which means it is under way, not
    // failed; errno is looked at only when connect did not return 0.
    const bool connecting = socket.fd() >= 0 && (::connect(socket.fd(), use->ai_addr, use->ai_addrlen) == 0 ||
                                                 errno == EINPROGRESS);
    ::freeaddrinfo(found);
    if (!connecting) {
        error = std::string("cannot connect: ") + std::strerror(errno);
        return false;
    }
    pollfd wait{socket.fd(), POLLOUT, 0};
    int soError = 0;
    socklen_t length = sizeof soError;
    // The socket turns writable when the connect has ended, whether it worked or not, so SO_ERROR
    // has to tell the two apart.
    if (::poll(&wait, 1, RemainingMs(deadline)) != 1 ||
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &soError, &length) != 0 || soError != 0) {
        error = "cannot connect to the caster";
        return false;
    }
    std::string request = "GET / HTTP/1.0\r\nUser-Agent: NTRIP VeltraSim/1.0\r\n";
    if (!login.empty())
        request += "Authorization: Basic " + Base64(login + ":" + password) + "\r\n";
    request += "\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the process.
        const ssize_t n = ::send(socket.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        pollfd out{socket.fd(), POLLOUT, 0};
        // A full send buffer gives EAGAIN and waits for room within the deadline; other errors end
        // the fetch.
        if ((n < 0 && errno != EAGAIN) || ::poll(&out, 1, RemainingMs(deadline)) != 1) {
            error = "cannot send the request";
            return false;
        }
    }
    std::string received;
    for (;;) {
        // The search covers everything received so far, so a marker split between two blocks is
        // still found.
        const std::size_t end = received.find(kEnd);
        if (end != std::string::npos) {
            // sizeof counts the closing zero byte, hence the 1 taken off: 14 characters. Line ends
            // already received after the marker are kept and anything later is cut. The result
            // starts at the first byte of the answer, so response headers stay in it.
            std::size_t stop = end + sizeof kEnd - 1;
            while (stop < received.size() && (received[stop] == '\r' || received[stop] == '\n'))
                ++stop;
            table = received.substr(0, stop);
            return true;
        }
        pollfd in{socket.fd(), POLLIN, 0};
        if (::poll(&in, 1, RemainingMs(deadline)) != 1) {
            error = "no end of the source table in time";
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        // A return of 0 means the caster closed its side. EAGAIN and EINTR are no failure and lead
        // back to the poll, which still watches the deadline.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || received.size() > kMaxTable) {
            error = "the caster closed before the end of the source table";
            return false;
        }
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace simreceiver
