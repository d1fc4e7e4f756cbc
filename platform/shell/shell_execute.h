// Opening a file as the device's shell does (its execute call with no verb): a program starts as a
// process, a document opens in the desktop's handler for its type, a folder in the desktop's file
// manager ("fexplore.exe" with the folder as its argument). The device path is mapped into the
// device root. A program gets its arguments split at blanks, double quotes grouping, and is started
// directly, never through a shell; the device root goes with it in VELTRA_DEVICE_ROOT so it runs on
// the same device. Documents and folders go to xdg-open with their host path.
//
// Failures stay silent for the callers that want that (the launcher panel): the result only says
// whether something was started. A hook lets tests record the calls instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace shell {

struct ShellOpen {
    enum class Kind { Program, Document, Folder };
    Kind kind = Kind::Document;
    std::string hostPath;               // the program, document or folder
    std::vector<std::string> arguments; // a program's arguments
};

// What opening `file` with `arguments` would do; false when there is nothing to open (missing, or
// a path that leaves the device root).
bool ResolveShellOpen(const std::wstring& file, const std::wstring& arguments, ShellOpen& open);
// Opens it (or hands it to the hook); true when it was started.
bool ShellExecute(const std::wstring& file, const std::wstring& arguments);
// Blanks separate arguments, double quotes group (and are removed); nothing else is special.
std::vector<std::string> SplitCommandLine(const std::wstring& arguments);
// Collects the exit status of programs ShellExecute started that have ended (no waiting).
void ReapStartedPrograms();

using ShellExecuteHook = std::function<bool(const ShellOpen&)>;
class ScopedShellExecuteHook {
public:
    explicit ScopedShellExecuteHook(ShellExecuteHook hook);
    ~ScopedShellExecuteHook();
    ScopedShellExecuteHook(const ScopedShellExecuteHook&) = delete;
    ScopedShellExecuteHook& operator=(const ScopedShellExecuteHook&) = delete;

private:
    ShellExecuteHook previous_;
};

} // namespace shell
