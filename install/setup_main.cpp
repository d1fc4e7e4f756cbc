// Components/setup.exe: the installer substitute on an installation folder. Installs the package
// beside it ("package/") into the device root with its setup hook (package/libcabhook.so):
//   setup.exe [--device-root=DIR] [--uninstall]
// The device root comes from the option, else VELTRA_DEVICE_ROOT (else the default rule), and is set
// in VELTRA_DEVICE_ROOT for the hook. Exit code 0 when the package went in (or out), else 1.
#include "platform/files/device_root.h"
#include "platform/shell/setup_hook_runner.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string root = files::DefaultDeviceRoot();
    bool uninstall = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--device-root=", 14) == 0)
            root = argv[i] + 14;
        else if (std::strcmp(argv[i], "--uninstall") == 0)
            uninstall = true;
    }
    if (!files::SetDeviceRoot(root)) {
        std::fprintf(stderr, "setup: cannot use the device root %s\n", root.c_str());
        return 1;
    }
    setenv("VELTRA_DEVICE_ROOT", files::DeviceRoot().c_str(), 1);
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    std::string package(self, static_cast<std::size_t>(n));
    package = package.substr(0, package.find_last_of('/')) + "/package";
    shell::SetupHookRunner runner;
    if (!runner.Load(L"cabhook.dll", package)) {
        std::fprintf(stderr, "setup: no setup hook in %s (%s)\n", package.c_str(), runner.LastError().c_str());
        return 1;
    }
    return (uninstall ? runner.Uninstall(package) : runner.Install(package)) ? 0 : 1;
}
