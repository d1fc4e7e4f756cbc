/*
 * Turns a device path into something to start and starts it. ResolveShellOpen maps the path and
 * sorts it into program, folder or document; ShellExecute then gives the result to the hook if one
 * is set, and otherwise launches the program itself or xdg-open with the host path. Ids of started
 * processes collect in Started until ReapStartedPrograms finds them ended, so that has to be
 * called now and then or ended children stay as zombies. The hook and the id list are shared by
 * the whole process and have no lock.
 */
#include "platform/shell/shell_execute.h"

#include "platform/files/device_root.h"
#include "platform/shell/process.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cwctype>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shell {

namespace {

ShellExecuteHook& Hook() {
    static ShellExecuteHook hook;
    return hook;
}

std::vector<int>& Started() {
    static std::vector<int> pids;
    return pids;
}

bool IsExplorer(const std::wstring& file) {
    // Only the part after the last separator counts, in any case: "\Windows\FExplore.exe" matches.
    std::wstring name = file.substr(file.find_last_of(L"\\/") == std::wstring::npos ? 0 : file.find_last_of(L"\\/") + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
    return name == L"fexplore.exe" || name == L"fexplore";
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::wstring& arguments) {
    std::vector<std::string> out;
    std::wstring current;
    // any records that an argument has begun even if it has no characters yet, so a pair of quotes
    // yields an empty argument while repeated blanks yield none. -f "My Doc.txt" "" gives three:
    // -f, My Doc.txt and an empty one.
    bool inQuotes = false, any = false;
    for (wchar_t c : arguments) {
        if (c == L'"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == L' ' || c == L'\t') && !inQuotes) {
            if (any)
                out.push_back(text::WideToUtf8(current));
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    // The last argument has no blank after it; an unclosed quote also ends here, with the rest of
    // the line in it.
    if (any)
        out.push_back(text::WideToUtf8(current));
    return out;
}

bool ResolveShellOpen(const std::wstring& file, const std::wstring& arguments, ShellOpen& open) {
    open = ShellOpen();
    // Tested before the file system is asked, so no explorer program has to exist on the device
    // root.
    if (IsExplorer(file)) {
        std::wstring folder = arguments.empty() ? L"\\" : arguments;
        // The size test keeps a lone quote, which is both front and back, from being cut as a
        // pair.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        struct stat st;
        if (!files::ToHostPath(folder, open.hostPath) || stat(open.hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        open.kind = ShellOpen::Kind::Folder;
        return true;
    }
    struct stat st;
    if (!files::ToHostPath(file, open.hostPath) || stat(open.hostPath.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        // The arguments are kept for programs only; for a folder or document they are dropped.
        open.kind = ShellOpen::Kind::Folder;
    } else if (S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR)) {
        open.kind = ShellOpen::Kind::Program;
        open.arguments = SplitCommandLine(arguments);
    } else {
        open.kind = ShellOpen::Kind::Document;
    }
    return true;
}

bool ShellExecute(const std::wstring& file, const std::wstring& arguments) {
    ShellOpen open;
    if (!ResolveShellOpen(file, arguments, open))
        return false;
    // Ahead of the environment change and the launch: with a hook set, nothing is started here and
    // its answer is the result.
    if (Hook())
        return Hook()(open);
    // Set in this process, since LaunchProcess passes on the current environment.
    setenv("VELTRA_DEVICE_ROOT", files::DeviceRoot().c_str(), 1);
    int pid = 0;
    bool started = false;
    if (open.kind == ShellOpen::Kind::Program) {
        started = LaunchProcess(open.hostPath, open.arguments, &pid);
    } else {
        std::string opener;
        started = FindProgram("xdg-open", opener) && LaunchProcess(opener, {open.hostPath}, &pid);
    }
    if (started)
        Started().push_back(pid);
    return started;
}

void ReapStartedPrograms() {
    auto& pids = Started();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](int pid) {
                                  int status = 0;
                                  // 0 means still running and keeps the id. The id itself (ended,
                                  // now collected) or -1 (no longer a child to wait for) drops it.
                                  // Asking for each id leaves the status of other children to
                                  // their own waiters.
                                  return waitpid(pid, &status, WNOHANG) != 0;
                              }),
               pids.end());
}

// The earlier hook is kept and put back by the destructor, so hooks nest if they are destroyed in
// reverse order.
ScopedShellExecuteHook::ScopedShellExecuteHook(ShellExecuteHook hook) : previous_(std::move(Hook())) {
    Hook() = std::move(hook);
}

ScopedShellExecuteHook::~ScopedShellExecuteHook() {
    Hook() = std::move(previous_);
}

} // namespace shell
