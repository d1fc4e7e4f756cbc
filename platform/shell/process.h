// Starting programs: the file and its arguments go to the new process as they are (an argument
// vector, never through a shell), so no argument can change what runs.
#pragma once

#include <string>
#include <vector>

namespace shell {

// Starts `program` (a host path) with `args`; true and the process id in `pid` when it started.
bool LaunchProcess(const std::string& program, const std::vector<std::string>& args, int* pid = nullptr);
// The program a bare name (no "/") stands for: the first executable of that name in the
// directories of PATH; a name with a "/" is taken as it is. False when there is none.
bool FindProgram(const std::string& name, std::string& path);
// Waits for a started process; true with its exit code (128 + signal for a killed one).
bool WaitProcess(int pid, int* exitCode);

} // namespace shell
