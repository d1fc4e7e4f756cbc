// The installer substitute (the device's CAB installer): installs a package folder into the device
// root around the calls of its setup hook. The hook is loaded through devices::LoadableLibrary
// ("cabhook.dll" gives libcabhook.so); Install_Init runs first and an answer other than 0 stops
// before anything is copied; then the package tree is copied into the device root (keeping file
// modes) and Install_Exit gets the failure counts. Uninstall runs Uninstall_Init, removes the files
// the package put there, and Uninstall_Exit. Free of Qt.
#pragma once

#include "platform/devices/loadable_library.h"
#include "platform/shell/setup_hook.h"

#include <string>
#include <vector>

namespace shell {

class SetupHookRunner {
public:
    // Loads the hook by its system name; false when it or one of its four entry points is missing.
    // With `hostFolder` the host form of the name ("libcabhook.so") is taken from that folder (the
    // package on the installation medium, outside the device root) before the usual search.
    bool Load(const std::wstring& hookName, const std::string& hostFolder = {});
    // Installs the host folder `package` into the device root; false when Init refused or nothing
    // could be copied. `copied` (optional) gets the device paths of the files put in.
    bool Install(const std::string& package, std::vector<std::wstring>* copied = nullptr);
    // Removes the files the package holds from the device root.
    bool Uninstall(const std::string& package);

    int LastInitAnswer() const { return initAnswer_; }
    // The loader's message when Load failed.
    const std::string& LastError() const { return folderHandle_ || folderError_.empty() ? library_.LastError() : folderError_; }
    ~SetupHookRunner();
    unsigned FailedFiles() const { return failedFiles_; }

private:
    devices::LoadableLibrary library_;
    void* folderHandle_ = nullptr; // the hook loaded from the host folder, when it was
    std::string folderError_;
    InstallInitFunction installInit_ = nullptr;
    InstallExitFunction installExit_ = nullptr;
    UninstallInitFunction uninstallInit_ = nullptr;
    UninstallExitFunction uninstallExit_ = nullptr;
    int initAnswer_ = 0;
    unsigned failedFolders_ = 0;
    unsigned failedFiles_ = 0;
};

} // namespace shell
