// A caster on a loopback port for tests: serves one source table to one "GET /" and keeps the
// request it got.
#pragma once

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace simreceiver::testing {

// Runs a one-shot server on its own thread: the constructor binds a port chosen by the system and
// starts Serve, which accepts a single client, reads up to the blank line that ends the request
// header, and answers with the table. Port() gives 0 if the socket could not be set up. Request()
// may be called from the test's thread while Serve runs, so the lock guards the stored text.
class LoopbackCaster {
public:
    explicit LoopbackCaster(std::string table) : table_(std::move(table)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listen_, 1) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackCaster() {
        ::shutdown(listen_, SHUT_RDWR);
        // The shutdown wakes an accept that no client has answered, so the join can return; the
        // socket is closed only after the thread has stopped using it.
        thread_.join();
        ::close(listen_);
    }
    int Port() const { return port_; }
    std::string Request() {
        std::lock_guard<std::mutex> guard(lock_);
        return request_;
    }

private:
    void Serve() {
        const int client = ::accept(listen_, nullptr, nullptr);
        if (client < 0)
            return;
        std::string request;
        char buffer[512];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        {
            // Stored before the table is sent, so a client that has received the table will find
            // its request here.
            std::lock_guard<std::mutex> guard(lock_);
            request_ = request;
        }
        ::send(client, table_.data(), table_.size(), MSG_NOSIGNAL);
        ::close(client);
    }
    std::string table_;
    int listen_ = -1;
    int port_ = 0;
    std::mutex lock_;
    std::string request_;
    std::thread thread_;
};

} // namespace simreceiver::testing
