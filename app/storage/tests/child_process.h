// Runs a test body in a forked child whose writes the system refuses, as a full disk or a
// read-only medium does (CI runs as root, so file modes alone cannot make writes fail).
#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace storage_testing
