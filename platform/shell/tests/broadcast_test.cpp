/*
 * Tests the broadcast between processes from the frame bytes up to the windows, and the Startup
 * folder lookup. The socket tests work in the Windows/Broadcast folder of a temporary device root,
 * where each listener is a datagram socket file named by a process id. One test posts to sockets
 * bound by hand, the other runs a real listener and posts to it from a forked child, because a
 * listener drops frames that carry its own process id.
 */
#include "platform/files/tests/temp_root.h"
#include "platform/shell/broadcast.h"
#include "platform/shell/broadcast_listener.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using shell::BroadcastFrame;

TEST(BroadcastFrame, decodes_what_it_encodes_and_drops_anything_else) {
    // The -5 shows that a negative value survives the round trip.
    const BroadcastFrame frame{0x1A, 0xF2, -5, 4242};
    const std::string bytes = shell::EncodeBroadcastFrame(frame);
    ASSERT_EQ(bytes.size(), shell::kBroadcastFrameSize);
    EXPECT_EQ(bytes.substr(0, 4), "VBRD");
    EXPECT_EQ(shell::DecodeBroadcastFrame(bytes.data(), bytes.size()), frame);
    auto changed = [&](std::size_t at, char c) {
        std::string b = bytes;
        b[at] = c;
        return b;
    };
    // In order: cut to 35 bytes, one byte too long, empty, a wrong first letter, and bytes 4 and 5
    // changed. Each alone must be enough for refusal.
    const std::string bad[] = {bytes.substr(0, 35), bytes + "x", "", changed(0, 'X'), changed(4, 2), changed(5, 1)};
    for (const std::string& b : bad)
        EXPECT_FALSE(shell::DecodeBroadcastFrame(b.data(), b.size())) << b.size();
}

class BroadcastTest : public files::testing::TempRoot {
protected:
    // A socket of a process that is no broadcast listener of ours, bound under `name`.
    int Bind(const std::string& name) {
        fs::create_directories(Host("Windows/Broadcast"));
        // Non-blocking, so a recv with nothing queued fails at once and does not hang the test.
        const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = Host("Windows/Broadcast/" + name);
        // The address was zeroed and one byte is left over, so the path stays terminated even if
        // it is cut.
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return s;
    }
};

TEST_F(BroadcastTest, a_post_reaches_every_listener_and_clears_abandoned_sockets) {
    EXPECT_EQ(shell::PostBroadcast(0x1A, 0xF2, 0), 0); // no folder, nobody: no failure either
    // The names are numbers like the process ids that real listeners use.
    const int a = Bind("1000001");
    const int b = Bind("1000002");
    ::close(Bind("1000003")); // its process went without removing it
    WriteHost("Windows/Broadcast/notes.txt", "not a socket");
    // Only a and b count: the third socket file has no open socket behind it, and the text file is
    // no socket.
    EXPECT_EQ(shell::PostBroadcast(0x1A, 0xF2, 0), 2);
    for (int s : {a, b}) {
        unsigned char buffer[64];
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        // A failed recv gives -1, which is passed on as length 0 and so decodes to nothing.
        const auto frame = shell::DecodeBroadcastFrame(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->message, 0x1Au);
        EXPECT_EQ(frame->wParam, 0xF2);
        EXPECT_EQ(frame->sender, static_cast<std::uint64_t>(getpid()));
        ::close(s);
    }
    // The post itself removed the dead socket file but left the ordinary file alone.
    EXPECT_FALSE(fs::exists(Host("Windows/Broadcast/1000003")));
    EXPECT_TRUE(fs::exists(Host("Windows/Broadcast/notes.txt")));
}

TEST_F(BroadcastTest, the_listener_hands_frames_of_other_processes_to_the_windows) {
    // Records each flag it is given, so both a missing and a repeated delivery show.
    struct Page : ui::Window {
        std::vector<int> flags;
        void OnSettingChange(int flag, const std::wstring&) override { flags.push_back(flag); }
    } page;
    page.Create(nullptr, ui::Rect{0, 0, 10, 10});
    {
        shell::BroadcastListener listener;
        ASSERT_TRUE(listener.Start());
        EXPECT_TRUE(fs::exists(Host("Windows/Broadcast/" + std::to_string(getpid()))));
        // Another process posts: a forked child stands for it; its own post reaches nothing else.
        const pid_t child = fork();
        if (child == 0) {
            shell::PostBroadcast(0x1A, 0xF2, 0);
            // _exit skips destructors and the test framework's exit work, so the child does not
            // take down the listener it inherited.
            _exit(0);
        }
        int status = 0;
        // Once the child has ended, its frame is already queued, ahead of the two sent below.
        waitpid(child, &status, 0);
        // A frame that claims this process as sender, and a malformed one, are dropped.
        const int s = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = Host("Windows/Broadcast/" + std::to_string(getpid()));
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        const std::string own = shell::EncodeBroadcastFrame({0x1A, 0xF2, 0, static_cast<std::uint64_t>(getpid())});
        ::sendto(s, own.data(), own.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::sendto(s, "VBRD", 4, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::close(s);
        // Ends as soon as the first flag arrives, after 50 rounds at most.
        for (int i = 0; i < 50 && page.flags.empty(); ++i)
            ui::ProcessEvents(20);
        // Gives the two later frames time to arrive too; if one were accepted, a second flag would
        // appear below.
        ui::ProcessEvents(50);
        EXPECT_EQ(page.flags, std::vector<int>{0xF2});
        // The dropped frames are not counted either.
        EXPECT_EQ(listener.Received(), 1);
    }
    EXPECT_FALSE(fs::exists(Host("Windows/Broadcast/" + std::to_string(getpid()))));
}

TEST_F(BroadcastTest, the_startup_folder_is_found_not_made) {
    fs::remove_all(Host("Windows")); // a user took it away
    std::wstring path;
    // Without create, a missing folder is only reported; the next check shows that nothing was
    // made.
    EXPECT_FALSE(shell::GetSpecialFolderPath(shell::kCsidlStartup, path));
    EXPECT_FALSE(fs::exists(Host("Windows/StartUp")));
    // Made in lower case on the host: the lookup ignores case, and the path still comes back in
    // the fixed spelling.
    fs::create_directories(Host("windows/startup"));
    ASSERT_TRUE(shell::GetSpecialFolderPath(shell::kCsidlStartup, path));
    EXPECT_EQ(path, L"\\Windows\\StartUp");
    // Any id other than kCsidlStartup is refused, even while the folder exists.
    EXPECT_FALSE(shell::GetSpecialFolderPath(5, path));
}

} // namespace
