// The home-screen refresh broadcast between processes: the platform's PostMessage to HWND_BROADCAST
// reaches every top-level window of every process, so here every process with windows on one
// device root listens on a datagram socket of its own in "<device root>/Windows/Broadcast/" (named
// by its process id), and a post sends one frame to every socket there. A socket no process holds
// any more is removed by the next post. Free of Qt (POSIX only), so the installation tools can post
// without a user interface; the listener of a process with windows is broadcast_listener.h.
//
// Frame, 36 bytes, little-endian: magic "VBRD", version u16 (1), reserved u16 (0), message u32,
// wParam i64, lParam i64, sender u64 (the posting process's id, so a listener ignores its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace shell {

inline constexpr std::uint32_t kWmWinIniChange = 0x1A;

struct BroadcastFrame {
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t sender = 0;
    friend bool operator==(const BroadcastFrame&, const BroadcastFrame&) = default;
};

inline constexpr std::size_t kBroadcastFrameSize = 36;

std::string EncodeBroadcastFrame(const BroadcastFrame& frame);
// The frame in `bytes`; nothing for a frame of another size, magic or version.
std::optional<BroadcastFrame> DecodeBroadcastFrame(const void* bytes, std::size_t size);

// The host folder of the listeners' sockets (not created).
std::string BroadcastFolder();
// Sends the frame to every listener on the device root except this process's own; the number of
// listeners it reached. A post that reaches nobody is no failure.
int PostBroadcast(std::uint32_t message, std::int64_t wParam, std::int64_t lParam);
// The id the frames of this process carry.
std::uint64_t BroadcastSenderId();

} // namespace shell
