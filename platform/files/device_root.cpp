#include "platform/files/device_root.h"

#include "platform/files/file_ops.h"
#include "platform/files/folder_listing.h"
#include "platform/files/name_matching.h"
#include "platform/files/posix_io.h"
#include "platform/files/stale_temporaries.h"
#include "platform/text/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace files {

namespace {

std::mutex g_rootMutex;
std::string g_root; // empty until chosen

std::vector<std::string> SplitHostPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Absolute form of a host path with "." and ".." folded lexically and no trailing slash.
std::string NormalizeHostPath(const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return {};
        absolute = std::string(cwd) + "/" + absolute;
    }
    std::vector<std::string> kept;
    for (auto& part : SplitHostPath(absolute)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string result;
    for (auto& part : kept)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

bool MakeFolders(const std::string& absolute) {
    std::string prefix;
    for (auto& part : SplitHostPath(absolute)) {
        prefix += "/" + part;
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return stat(absolute.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Permission bits say nothing for root and nothing about read-only mounts: create a file to know.
bool CanWriteIn(const std::string& folder) {
    std::string probe = folder + "/.veltra-probe-XXXXXX";
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Characters the device's file system never allows in a name; ':' only in a device name "COM2:".
bool IsInvalidNameChar(wchar_t c) {
    return c < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

// "COM2:", "NVS0:", "CPS1:": three letters, an index and a colon; they live in the Devices folder.
bool IsDeviceName(const std::wstring& path) {
    if (path.size() < 5 || path.back() != L':')
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!((path[i] >= L'A' && path[i] <= L'Z') || (path[i] >= L'a' && path[i] <= L'z')))
            return false;
    for (size_t i = 3; i + 1 < path.size(); ++i)
        if (path[i] < L'0' || path[i] > L'9')
            return false;
    return true;
}

// The folders a device has from the start: the set-up of programs copies into the Startup folder
// and the launcher imports from the Start Menu without making them.
constexpr const wchar_t* kStandardFolders[] = {L"\\My Documents", L"\\Program Files", L"\\Temp",
                                               L"\\Windows\\Start Menu", L"\\Windows\\StartUp"};

bool EntryExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string DefaultDeviceRoot() {
    if (const char* env = std::getenv("VELTRA_DEVICE_ROOT"); env != nullptr && *env != '\0')
        return NormalizeHostPath(env);
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        data = std::string(home) + "/.local/share";
    else
        data = "/tmp"; // no home at all (a bare service account): still a usable place
    return NormalizeHostPath(data + "/veltra-field/device");
}

bool SetDeviceRoot(const std::string& hostFolder) {
    if (hostFolder.empty())
        return false;
    std::string absolute = NormalizeHostPath(hostFolder);
    if (absolute.empty() || !MakeFolders(absolute) || !CanWriteIn(absolute))
        return false;
    {
        std::lock_guard lock(g_rootMutex);
        g_root = absolute;
    }
    // Through device paths, so a folder there in another case ("windows\startup") is the one kept.
    for (const wchar_t* folder : kStandardFolders)
        CreateFolders(folder);
    return true;
}

std::string DamagedFileName(const std::string& hostPath) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = hostPath + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; EntryExists(name); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

std::string DeviceRoot() {
    {
        std::lock_guard lock(g_rootMutex);
        if (!g_root.empty())
            return g_root;
    }
    std::string chosen = DefaultDeviceRoot();
    if (!SetDeviceRoot(chosen)) {
        // Keep the chosen folder anyway so every later failure names the same place.
        std::lock_guard lock(g_rootMutex);
        if (g_root.empty())
            g_root = chosen;
    }
    std::lock_guard lock(g_rootMutex);
    return g_root;
}

bool SplitDevicePath(const std::wstring& devicePath, std::vector<std::wstring>& components) {
    components.clear();
    if (IsDeviceName(devicePath)) {
        components.push_back(L"Devices");
        components.push_back(devicePath.substr(0, devicePath.size() - 1));
        return true;
    }
    std::wstring part;
    auto flush = [&]() -> bool {
        if (part.empty() || part == L".") {
            part.clear();
            return true;
        }
        if (part == L"..")
            return false;
        components.push_back(part);
        part.clear();
        return true;
    };
    for (wchar_t c : devicePath) {
        if (IsSeparator(c)) {
            if (!flush())
                return false;
        } else if (IsInvalidNameChar(c)) {
            return false;
        } else {
            part += c;
        }
    }
    return flush();
}

std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    if (EntryExists(folder + "/" + name))
        return name;
    return FindInFolderListing(folder, name);
}

bool ToHostPath(const std::wstring& devicePath, std::string& hostPath) {
    std::vector<std::wstring> components;
    if (!SplitDevicePath(devicePath, components))
        return false;
    std::string path = DeviceRoot();
    bool resolving = true;
    for (auto& component : components) {
        std::string name = text::WideToUtf8(component);
        if (resolving) {
            std::string found = FindEntryIgnoringCase(path, name);
            if (found.empty())
                resolving = false; // the rest is new: created with the names as given
            else
                name = found;
        }
        path += "/" + name;
    }
    hostPath = path;
    return true;
}

namespace {

// The device path of `absolute` below `root`; false when it is not inside.
bool BelowRoot(const std::string& root, const std::string& absolute, std::wstring& device) {
    if (absolute == root) {
        device = L"\\";
        return true;
    }
    if (absolute.size() <= root.size() || absolute.compare(0, root.size(), root) != 0 || absolute[root.size()] != '/')
        return false;
    device.clear();
    for (auto& part : SplitHostPath(absolute.substr(root.size())))
        device += L"\\" + text::Utf8ToWide(part);
    return true;
}

} // namespace

std::wstring ToDevicePath(const std::string& hostPath) {
    std::string root = DeviceRoot();
    std::string absolute = NormalizeHostPath(hostPath);
    std::wstring device;
    if (absolute.empty() || BelowRoot(root, absolute, device))
        return device;
    // A path the host resolved (realpath, /proc) names the root by its link-free form.
    char* real = realpath(root.c_str(), nullptr);
    if (real != nullptr) {
        std::string canonical = real;
        free(real);
        if (canonical != root && BelowRoot(canonical, absolute, device))
            return device;
    }
    return {};
}

namespace {

std::string ParentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool WriteFileAtomically(const std::string& hostPath, const std::string& bytes) {
    return WriteFileAtomically(hostPath, [&bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

bool WriteFileAtomically(const std::string& hostPath, const std::function<bool(int fd)>& writer) {
    if (hostPath.empty() || hostPath.back() == '/')
        return false;
    struct stat old {};
    bool hadOld = stat(hostPath.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode))
        return false; // never replace a folder or a device by a file
    std::string temp = hostPath + AtomicTemporaryInfix() + "XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    mode_t mode = 0666;
    if (hadOld) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && writer(fd) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(temp.c_str(), hostPath.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves the new file in place, which is fine.
    int dir = open(ParentOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace files
