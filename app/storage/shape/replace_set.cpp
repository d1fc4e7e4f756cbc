#include "app/storage/shape/replace_set.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/device_root.h"

std::wstring ReplaceSet::TemporaryBeside(const std::wstring& devicePath) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = devicePath.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : devicePath.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? devicePath : devicePath.substr(slash + 1);
    for (;;) {
        const std::wstring candidate =
            folder + L"~vfl" + std::to_wstring(getpid()) + L"_" + std::to_wstring(++counter) + L"_" + name;
        std::string host;
        if (!files::ToHostPath(candidate, host) || access(host.c_str(), F_OK) != 0)
            return candidate;
    }
}

void ReplaceSet::Add(const std::wstring& temporary, const std::wstring& target) {
    items_.emplace_back(temporary, target);
}

int ReplaceSet::Commit() {
    int ok = 1;
    std::string folder;
    for (const auto& [temporary, target] : items_) {
        std::string from;
        std::string to;
        if (!files::ToHostPath(temporary, from) || !files::ToHostPath(target, to) ||
            std::rename(from.c_str(), to.c_str()) != 0) {
            ok = 0;
            if (!from.empty())
                unlink(from.c_str());
            continue;
        }
        folder = to.substr(0, to.find_last_of('/') + 1);
    }
    items_.clear();
    if (!folder.empty()) {
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return ok;
}

void ReplaceSet::Abandon() {
    for (const auto& item : items_) {
        std::string host;
        if (files::ToHostPath(item.first, host))
            unlink(host.c_str());
    }
    items_.clear();
}
