/*
 * Sends a message to the other processes that have a socket in the device's broadcast folder.
 * PostBroadcast packs the message into a fixed-size frame, walks the folder and sends the frame to
 * each socket it finds except its own, removing those that nobody holds. DecodeBroadcastFrame
 * reverses the packing, so it and EncodeBroadcastFrame must change together.
 */
#include "platform/shell/broadcast.h"

#include "platform/files/device_root.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace shell {

namespace {

constexpr char kMagic[4] = {'V', 'B', 'R', 'D'};
constexpr std::uint16_t kVersion = 1;

// Writes the lowest byte first, whatever the machine's byte order: 258 in 2 bytes becomes 02 01,
// and Get turns that back into 258.
void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t Get(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

// The fields start at offsets 0, 4, 6, 8, 12, 20 and 28 and end at 36. The decoder does not look
// at the two zero bytes at 6.
std::string EncodeBroadcastFrame(const BroadcastFrame& frame) {
    std::string out(kMagic, 4);
    Put(out, kVersion, 2);
    Put(out, 0, 2);
    Put(out, frame.message, 4);
    Put(out, static_cast<std::uint64_t>(frame.wParam), 8);
    Put(out, static_cast<std::uint64_t>(frame.lParam), 8);
    Put(out, frame.sender, 8);
    return out;
}

std::optional<BroadcastFrame> DecodeBroadcastFrame(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (!p || size != kBroadcastFrameSize || std::memcmp(p, kMagic, 4) != 0 || Get(p + 4, 2) != kVersion)
        return std::nullopt;
    BroadcastFrame f;
    f.message = static_cast<std::uint32_t>(Get(p + 8, 4));
    f.wParam = static_cast<std::int64_t>(Get(p + 12, 8));
    f.lParam = static_cast<std::int64_t>(Get(p + 20, 8));
    f.sender = Get(p + 28, 8);
    return f;
}

std::string BroadcastFolder() {
    std::string host;
    if (!files::ToHostPath(L"\\Windows\\Broadcast", host))
        return {};
    return host;
}

std::uint64_t BroadcastSenderId() {
    return static_cast<std::uint64_t>(getpid());
}

int PostBroadcast(std::uint32_t message, std::int64_t wParam, std::int64_t lParam) {
    const std::string folder = BroadcastFolder();
    // The folder is reached through a descriptor, so the socket addresses stay short whatever the
    // length of the device root's path (a socket path holds at most 107 bytes).
    const int dir = folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    // Non-blocking, so a receiver with a full queue makes the send fail instead of holding up the
    // caller.
    const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sock < 0) {
        ::close(dir);
        return 0;
    }
    const std::string frame =
        EncodeBroadcastFrame({message, wParam, lParam, BroadcastSenderId()});
    const std::string own = std::to_string(getpid());
    int reached = 0;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and dir stays
    // usable inside the loop.
    if (DIR* listing = ::fdopendir(::dup(dir))) {
        while (dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            struct stat st;
            if (name.empty() || name[0] == '.' || name == own || ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISSOCK(st.st_mode))
                continue;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
            // A path of exactly this size is also too long, as the terminator needs a byte.
            // Cutting it short would address another name.
            if (path.size() >= sizeof address.sun_path)
                continue;
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            if (::sendto(sock, frame.data(), frame.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                         sizeof address) == static_cast<ssize_t>(frame.size())) {
                ++reached;
            } else if (errno == ECONNREFUSED) {
                ::unlinkat(dir, name.c_str(), 0); // nobody holds it any more
            }
        }
        ::closedir(listing);
    }
    ::close(sock);
    ::close(dir);
    // Counts the sockets that accepted the frame, not the receivers that have handled it.
    return reached;
}

} // namespace shell
