// The setup library interface of an installation package (the device's CAB setup DLL): four entry
// points exported by name with C linkage, called by the installer (setup_hook_runner.h) around
// copying the package in and removing it. The argument lists are ours; the answers are the
// platform's codes.
#pragma once

extern "C" {

// Install_Init(parent window, install folder) -> kInstallInitContinue to go on.
typedef int (*InstallInitFunction)(void* parentWindow, const wchar_t* installFolder);
// Install_Exit(parent window, install folder, failed folders, files, registry keys, registry values,
// shortcuts) -> kInstallExitDone.
typedef int (*InstallExitFunction)(void* parentWindow, const wchar_t* installFolder, unsigned failedFolders,
                                   unsigned failedFiles, unsigned failedRegistryKeys, unsigned failedRegistryValues,
                                   unsigned failedShortcuts);
// Uninstall_Init(parent window, install folder) -> kUninstallInitContinue to go on.
typedef int (*UninstallInitFunction)(void* parentWindow, const wchar_t* installFolder);
// Uninstall_Exit(parent window) -> kUninstallExitDone.
typedef int (*UninstallExitFunction)(void* parentWindow);
}

namespace shell {

inline constexpr int kInstallInitContinue = 0;
inline constexpr int kInstallExitDone = 0;
inline constexpr int kUninstallInitContinue = 0;
inline constexpr int kUninstallExitDone = 0;

} // namespace shell
