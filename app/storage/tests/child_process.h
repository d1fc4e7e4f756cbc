// Runs a test body in a forked child whose writes the system refuses, as a full disk or a
// read-only medium does (CI runs as root, so file modes alone cannot make writes fail).
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace storage_testing {

// The child's exit status: body's result, 100 when it did not exit.
inline int RunInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Files of the child cannot grow beyond `limit` bytes until it raises the limit again.
inline int RunWithFileSizeLimit(off_t limit, const std::function<int()>& body) {
    return RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit r {};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &r);
        return body();
    });
}

// Lifts the limit RunWithFileSizeLimit set: space freed on the disk.
inline void LiftFileSizeLimit() {
    struct rlimit r {};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_FSIZE, &r);
}

// The child sees `folder` and its files read-only: modes without write rights, and a user other
// than root, who would write anyway. The folders above it stay passable.
inline int RunWithReadOnlyFolder(const std::string& root, const std::string& folder, const std::function<int()>& body) {
    namespace fs = std::filesystem;
    return RunInChild([&] {
        for (fs::path at = folder; at.string().size() >= root.size(); at = at.parent_path())
            chmod(at.c_str(), 0755);
        for (const auto& entry : fs::directory_iterator(folder))
            chmod(entry.path().c_str(), 0444);
        chmod(folder.c_str(), 0555);
        if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            return 99;
        return body();
    });
}

// What a child killed at a moment reported before it died.
struct KilledRun {
    bool killed = false; // false: it ended by itself before the moment
    std::vector<int> reported;
};

// Runs `body` in a child that reports numbers on the descriptor it is given, and kills it with
// SIGKILL `delay` after the start.
inline KilledRun RunAndKill(std::chrono::microseconds delay, const std::function<void(int report)>& body) {
    KilledRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        int value = 0;
        while (read(fds[0], &value, sizeof value) == sizeof value)
            run.reported.push_back(value);
    };
    const auto killAt = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < killAt) {
        drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    run.killed = WIFSIGNALED(status);
    fcntl(fds[0], F_SETFL, 0);
    drain();
    close(fds[0]);
    return run;
}

} // namespace storage_testing
