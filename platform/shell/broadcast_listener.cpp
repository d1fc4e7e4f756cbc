/*
 * Turns setting changes posted by other processes into notifications for this one's windows. Start
 * opens the folder, binds the socket and last makes the notifier, whose signal runs Drain from the
 * event loop. Impl holds the descriptors and the socket's name, and its destructor releases them.
 */
#include "platform/shell/broadcast_listener.h"

#include "platform/shell/broadcast.h"
#include "platform/ui/window.h"

#include <QSocketNotifier>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace shell {

struct BroadcastListener::Impl {
    int dir = -1;
    int sock = -1;
    std::string name;
    int received = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    // The notifier goes first, as it must not watch a closed descriptor; dir goes last, as the
    // unlink is relative to it.
    ~Impl() {
        notifier.reset();
        if (sock >= 0)
            ::close(sock);
        if (dir >= 0) {
            if (!name.empty())
                ::unlinkat(dir, name.c_str(), 0);
            ::close(dir);
        }
    }

    // Reads until recv fails, normally because the queue is empty, so one signal can serve several
    // frames. The buffer must stay larger than a frame: a 40-byte datagram then fails the
    // decoder's size check instead of being cut to 36.
    void Drain() {
        unsigned char buffer[256];
        for (;;) {
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0)
                return;
            const auto frame = DecodeBroadcastFrame(buffer, static_cast<std::size_t>(n));
            if (!frame || frame->sender == BroadcastSenderId() || frame->message != kWmWinIniChange)
                continue;
            ++received;
            ui::BroadcastSettingChange(static_cast<int>(frame->wParam), {});
        }
    }
};

BroadcastListener::BroadcastListener() : impl_(std::make_unique<Impl>()) {}

BroadcastListener::~BroadcastListener() = default;

bool BroadcastListener::Start() {
    if (impl_->sock >= 0)
        return true;
    const std::string folder = BroadcastFolder();
    std::error_code ec;
    if (folder.empty() || (!std::filesystem::create_directories(folder, ec) && ec))
        return false;
    impl_->dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    impl_->sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (impl_->dir < 0 || impl_->sock < 0)
        return false;
    impl_->name = std::to_string(getpid());
    ::unlinkat(impl_->dir, impl_->name.c_str(), 0); // a process of the same id that went before
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Naming the folder by its descriptor keeps the path within the small sun_path however long
    // the device root is: dir 7 and process 1234 give "/proc/self/fd/7/1234".
    const std::string path = "/proc/self/fd/" + std::to_string(impl_->dir) + "/" + impl_->name;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::bind(impl_->sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // With the name empty, the destructor unlinks nothing.
        impl_->name.clear();
        return false;
    }
    impl_->notifier = std::make_unique<QSocketNotifier>(impl_->sock, QSocketNotifier::Read);
    Impl* impl = impl_.get();
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl] { impl->Drain(); });
    return true;
}

bool BroadcastListener::IsListening() const {
    return impl_->notifier != nullptr;
}

int BroadcastListener::Received() const {
    return impl_->received;
}

} // namespace shell
