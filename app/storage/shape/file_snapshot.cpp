#include "app/storage/shape/file_snapshot.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/device_root.h"

namespace {
constexpr size_t kHeadBytes = 128;
}

void FileSnapshot::Take(const std::vector<std::wstring>& devicePaths) {
    states_.clear();
    for (const std::wstring& path : devicePaths) {
        State state;
        if (!files::ToHostPath(path, state.hostPath))
            continue;
        const int fd = open(state.hostPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && fstat(fd, &info) == 0) {
            state.existed = true;
            state.size = info.st_size;
            state.head.resize(std::min<size_t>(kHeadBytes, static_cast<size_t>(info.st_size)));
            if (pread(fd, state.head.data(), state.head.size(), 0) != static_cast<ssize_t>(state.head.size()))
                state.head.clear();
            if (info.st_size > 0) {
                state.last.resize(1);
                if (pread(fd, state.last.data(), 1, info.st_size - 1) != 1)
                    state.last.clear();
            }
        }
        if (fd >= 0)
            close(fd);
        states_.push_back(std::move(state));
    }
}

int FileSnapshot::Restore() {
    int ok = 1;
    for (const State& state : states_) {
        if (!state.existed) {
            unlink(state.hostPath.c_str());
            continue;
        }
        const int fd = open(state.hostPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ftruncate(fd, state.size) != 0 ||
            pwrite(fd, state.head.data(), state.head.size(), 0) != static_cast<ssize_t>(state.head.size()) ||
            (!state.last.empty() && pwrite(fd, state.last.data(), 1, state.size - 1) != 1))
            ok = 0;
        if (fd >= 0)
            close(fd);
    }
    return ok;
}
