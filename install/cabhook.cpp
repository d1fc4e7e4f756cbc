// cabhook: the setup hook of the installation package. After the package is in, it moves the
// refresher "\BrenlowToday\panelkick.exe" into the Startup folder (so the home screen runs it at
// every start) and makes a running home screen reload its items twice; after an uninstall it asks
// once. Every entry point answers 0: a failure to move the refresher leaves it where it is.
// The library's module handle has no use here, so it does no work when it is loaded.
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/shell/broadcast.h"
#include "platform/shell/setup_hook.h"
#include "platform/shell/special_folders.h"

#include <chrono>
#include <thread>

#define CABHOOK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const wchar_t* kRefresher = L"\\BrenlowToday\\panelkick.exe";
constexpr std::int64_t kHomeScreenReload = 0xF2;

void DeviceRootFromEnvironment() {
    files::SetDeviceRoot(files::DefaultDeviceRoot());
}

void Refresh() {
    shell::PostBroadcast(shell::kWmWinIniChange, kHomeScreenReload, 0);
}

} // namespace

CABHOOK_EXPORT int Install_Init(void*, const wchar_t*) {
    return shell::kInstallInitContinue;
}

CABHOOK_EXPORT int Install_Exit(void*, const wchar_t*, unsigned, unsigned, unsigned, unsigned, unsigned) {
    DeviceRootFromEnvironment();
    std::wstring startup;
    if (shell::GetSpecialFolderPath(shell::kCsidlStartup, startup, false)) {
        // CopyFile goes through a temporary file and keeps the mode, so the copy stays a program.
        if (files::CopyFile(kRefresher, startup + L"\\panelkick.exe", false))
            files::DeleteFile(kRefresher);
    }
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Refresh();
    }
    return shell::kInstallExitDone;
}

CABHOOK_EXPORT int Uninstall_Init(void*, const wchar_t*) {
    return shell::kUninstallInitContinue;
}

CABHOOK_EXPORT int Uninstall_Exit(void*) {
    DeviceRootFromEnvironment();
    Refresh();
    return shell::kUninstallExitDone;
}
