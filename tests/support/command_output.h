// What a command run through the shell prints on its standard output (the caller redirects its error
// stream where it wants it), and its exit status: how the tests ask peer tools (GDAL, sqlite3, sox)
// about the files we write.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

// The output; `status`, when given, gets the command's exit code (-1 when it did not run or exit).
inline std::string CommandOutput(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr)
            *status = -1;
        return output;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int closed = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(closed) ? WEXITSTATUS(closed) : -1;
    return output;
}

} // namespace test_support
