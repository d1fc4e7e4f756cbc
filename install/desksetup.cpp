// desksetup: run from the installation folder, starts the package's installer beside it
// ("Components/setup.exe", with no arguments, never through a shell) and waits for it without a
// time limit. Always ends with exit code 0, at once when the installer cannot be started.
#include "platform/shell/process.h"

#include <climits>
#include <string>
#include <unistd.h>

namespace {

// The device's ANSI path buffer held 260 characters: a longer installer path is not started.
constexpr std::size_t kMaxPath = 260;

std::string InstallerPath() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string path(self, static_cast<std::size_t>(n));
    path.resize(path.find_last_of('/') + 1);
    return path + "Components/setup.exe";
}

} // namespace

int main() {
    const std::string installer = InstallerPath();
    if (installer.empty() || installer.size() > kMaxPath || access(installer.c_str(), X_OK) != 0)
        return 0;
    int pid = 0;
    if (!shell::LaunchProcess(installer, {}, &pid))
        return 0;
    int exitCode = 0;
    shell::WaitProcess(pid, &exitCode);
    return 0;
}
