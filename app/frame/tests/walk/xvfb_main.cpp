// GoogleTest main for the walks: the program runs on the X window system as on a user's desktop, on
// an X server of its own (Xvfb, on the first free display) that ends with the tests.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb on a free display with a screen larger than the handheld's; its display number, -1
// when none started. Servers of tests running at once take different numbers: a number whose lock
// file exists is skipped, and a server that loses the race for its number ends and the next is tried.
int StartXvfb(pid_t& pid) {
    for (int k = 0; k < 200; ++k) {
        const int display = 100 + (getpid() + k) % 400;
        const std::string n = std::to_string(display);
        if (access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0)
            continue;
        pid = fork();
        if (pid == 0) {
            execlp("Xvfb", "Xvfb", (":" + n).c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
            return -1;
        const std::string socket = "/tmp/.X11-unix/X" + n;
        // Up to 20 s for the server's socket; the wait ends as soon as it is there or the server ended.
        for (int i = 0; i < 400; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            if (access(socket.c_str(), F_OK) == 0)
                return display;
            usleep(50000);
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    return -1;
}

} // namespace

// The X platform's session-bus connection keeps a buffer until the process ends.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    pid_t xvfb = -1;
    // Listing the tests needs no display.
    bool listing = testing::GTEST_FLAG(list_tests);
    if (!listing) {
        const int display = StartXvfb(xvfb);
        if (display < 0) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return result;
}
