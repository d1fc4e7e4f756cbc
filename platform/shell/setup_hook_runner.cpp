/*
 * Runs a package's setup hook around copying its files into the device root or deleting them
 * there. Load has to succeed first: it opens the library and fills the four function pointers that
 * Install and Uninstall call. Both walk the package folder for relative names and turn each into a
 * device path, so Uninstall needs the package still present to know what to delete. The library
 * stays open until the destructor, because the pointers lead into it.
 */
#include "platform/shell/setup_hook_runner.h"

#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"
#include "platform/text/utf8.h"

#include <dlfcn.h>
#include <filesystem>

namespace shell {

namespace {

namespace fs = std::filesystem;

// The package's files, relative to its folder, with "/" separators; the hook library itself stays.
std::vector<std::string> PackageFiles(const std::string& package) {
    // An error in opening or advancing the walk ends it without throwing, and the files found so
    // far are returned.
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(package, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec))
            out.push_back(fs::relative(it->path(), package, ec).generic_string());
    }
    return out;
}

// "bin/app" becomes "\bin\app": rooted at the device root, with the device's separators.
std::wstring DevicePathOf(const std::string& relative) {
    std::wstring path = L"\\" + text::Utf8ToWide(relative);
    for (auto& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

} // namespace

SetupHookRunner::~SetupHookRunner() {
    if (folderHandle_)
        dlclose(folderHandle_);
}

bool SetupHookRunner::Load(const std::wstring& hookName, const std::string& hostFolder) {
    if (!hostFolder.empty()) {
        // The name's host form, as the library search gives it ("cabhook.dll" -> "libcabhook.so"). A
        // search path of the program would not do: a sanitizer's dlopen interceptor is the caller then.
        for (const std::string& candidate : devices::LoadableLibrary::Candidates(hookName)) {
            // A candidate with a "/" already names a folder of its own and cannot be joined to
            // hostFolder.
            if (candidate.find('/') != std::string::npos)
                continue;
            // RTLD_NOW makes an unresolved symbol fail here and not in the middle of an
            // installation; RTLD_LOCAL keeps the hook's symbols from serving libraries loaded
            // later.
            folderHandle_ = dlopen((hostFolder + "/" + candidate).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (folderHandle_)
                break;
            // Each failure replaces the message before it, so the last candidate's remains.
            folderError_ = dlerror();
        }
    }
    // Looks in whichever library was opened: the one from the host folder goes first, library_ is
    // the fallback.
    auto symbol = [this](const char* name) {
        return folderHandle_ ? dlsym(folderHandle_, name) : library_.Symbol(name);
    };
    if (!folderHandle_ && !library_.Load(hookName))
        return false;
    installInit_ = reinterpret_cast<InstallInitFunction>(symbol("Install_Init"));
    installExit_ = reinterpret_cast<InstallExitFunction>(symbol("Install_Exit"));
    uninstallInit_ = reinterpret_cast<UninstallInitFunction>(symbol("Uninstall_Init"));
    uninstallExit_ = reinterpret_cast<UninstallExitFunction>(symbol("Uninstall_Exit"));
    return installInit_ && installExit_ && uninstallInit_ && uninstallExit_;
}

bool SetupHookRunner::Install(const std::string& package, std::vector<std::wstring>* copied) {
    if (!installInit_)
        return false;
    const std::wstring folder = L"\\";
    // Stored before the test, so LastInitAnswer also reports the answer that refused.
    initAnswer_ = installInit_(nullptr, folder.c_str());
    if (initAnswer_ != kInstallInitContinue)
        return false;
    // The counts belong to one run; a second Install starts again from zero.
    failedFolders_ = failedFiles_ = 0;
    for (const std::string& relative : PackageFiles(package)) {
        const std::wstring target = DevicePathOf(relative);
        std::string host;
        std::error_code ec;
        if (!files::ToHostPath(target, host)) {
            ++failedFiles_;
            continue;
        }
        // create_directories also returns false when the folder already exists, so only ec tells a
        // failure.
        if (!fs::create_directories(fs::path(host).parent_path(), ec) && ec) {
            ++failedFolders_;
            continue;
        }
        // Through a temporary file beside the target, keeping the mode (programs stay executable).
        const std::string temporary = host + ".setup-tmp";
        // The rename stays within one folder, so the target is replaced in one step and a failed
        // copy leaves the old file in place. fs::rename returns nothing; the comma makes ec the
        // condition.
        if (!fs::copy_file(package + "/" + relative, temporary, fs::copy_options::overwrite_existing, ec) ||
            (fs::rename(temporary, host, ec), ec)) {
            fs::remove(temporary, ec);
            ++failedFiles_;
            continue;
        }
        if (copied)
            copied->push_back(target);
    }
    // Runs after failures too, so the hook learns the counts. The three zeros are registry keys,
    // registry values and shortcuts, which this installer does not create.
    installExit_(nullptr, folder.c_str(), failedFolders_, failedFiles_, 0, 0, 0);
    // A single failure is enough for false, though the files already copied stay.
    return failedFiles_ == 0 && failedFolders_ == 0;
}

bool SetupHookRunner::Uninstall(const std::string& package) {
    if (!uninstallInit_)
        return false;
    const std::wstring folder = L"\\";
    if (uninstallInit_(nullptr, folder.c_str()) != kUninstallInitContinue)
        return false;
    for (const std::string& relative : PackageFiles(package))
        files::DeleteFile(DevicePathOf(relative));
    uninstallExit_(nullptr);
    return true;
}

} // namespace shell
