/*
 * Starts, finds and waits for child processes through POSIX calls. FindProgram turns a bare name
 * into a path, LaunchProcess starts a path without searching PATH, and WaitProcess collects the
 * exit status for the id LaunchProcess gave.
 */
#include "platform/shell/process.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shell {

bool LaunchProcess(const std::string& program, const std::vector<std::string>& args, int* pid) {
    std::vector<char*> argv;
    // The vector borrows the strings' buffers, so program and args must stay unchanged until
    // posix_spawn returns; the null pointer pushed last ends the list.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    if (pid)
        *pid = child;
    return true;
}

bool FindProgram(const std::string& name, std::string& path) {
    if (name.empty())
        return false;
    if (name.find('/') != std::string::npos) {
        path = name;
        return ::access(name.c_str(), X_OK) == 0;
    }
    const char* dirs = std::getenv("PATH");
    const std::string list = dirs ? dirs : "/usr/local/bin:/usr/bin:/bin";
    // For "/a::/b" the entries start at 0, 3 and 4; the one at 3 is empty and skipped, and at = 7
    // then exceeds the size of 6 and ends the loop.
    for (std::size_t at = 0; at <= list.size();) {
        std::size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        // An empty entry would mean the current directory; a program is never taken from there.
        const std::string candidate = list.substr(at, end - at) + "/" + name;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool WaitProcess(int pid, int* exitCode) {
    int status = 0;
    pid_t r;
    // A signal handler can interrupt the wait; only then is it repeated.
    do
        r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r != pid)
        return false;
    // An exit with 3 gives 3, a kill by signal 9 gives 128 + 9 = 137.
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

} // namespace shell
