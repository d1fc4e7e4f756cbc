// A real NTRIP caster for end-to-end tests: RTKLIB's str2str serving one station on a loopback
// port, with the helpers that find a free port and see it listen.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace caster_testing {

using namespace std::chrono_literals;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

// True once a socket listens on the port (read from /proc, so that no connection is used up).
inline bool PortListens(int port) {
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    std::istringstream lines(ReadFile("/proc/net/tcp"));
    for (std::string line; std::getline(lines, line);)
        if (line.find(std::string(hex) + " 00000000:0000 0A") != std::string::npos)
            return true;
    return false;
}

// str2str serving one station as a caster; its input is a pipe held open, as a stream that has not
// ended yet.
class Str2StrCaster {
public:
    Str2StrCaster(int port, const std::string& station) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        input_ = fds[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const std::string out = "ntripc://:" + std::to_string(port) + "/" + station;
        char* argv[] = {const_cast<char*>("str2str"), const_cast<char*>("-out"), const_cast<char*>(out.c_str()),
                        nullptr};
        if (posix_spawnp(&pid_, "str2str", &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        for (int i = 0; i < 100 && pid_ > 0 && !PortListens(port); ++i)
            std::this_thread::sleep_for(100ms);
        listening_ = pid_ > 0 && PortListens(port);
    }
    ~Str2StrCaster() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0)
            ::close(input_);
    }
    bool Listening() const { return listening_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool listening_ = false;
};

inline bool HaveStr2Str() {
    return std::system("command -v str2str >/dev/null 2>&1") == 0;
}

} // namespace caster_testing
