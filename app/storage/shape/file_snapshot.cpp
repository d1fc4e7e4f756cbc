/*
 * Remembers each listed file's length, first 128 bytes and final byte, and puts them back on
 * request. Take fills states_, and Restore replays it through the same descriptors, so a Take has
 * to come before the change that a Restore should undo.
 */
#include "app/storage/shape/file_snapshot.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/device_root.h"

namespace {
constexpr size_t kHeadBytes = 128;
}

void FileSnapshot::Release() {
    for (State& state : states_)
        if (state.fd >= 0)
            close(state.fd);
    states_.clear();
}

void FileSnapshot::Take(const std::vector<std::wstring>& devicePaths) {
    // Order counts: the same paths in another order close and reopen everything.
    const bool same = states_.size() == devicePaths.size() &&
                      std::equal(devicePaths.begin(), devicePaths.end(), states_.begin(),
                                 [](const std::wstring& path, const State& state) { return path == state.devicePath; });
    if (!same) {
        Release();
        for (const std::wstring& path : devicePaths) {
            State state;
            state.devicePath = path;
            if (files::ToHostPath(path, state.hostPath))
                state.fd = open(state.hostPath.c_str(), O_RDWR | O_CLOEXEC);
            states_.push_back(std::move(state));
        }
    }
    for (State& state : states_) {
        struct stat info {};
        state.existed = state.fd >= 0 && fstat(state.fd, &info) == 0;
        state.head.clear();
        state.last.clear();
        if (!state.existed)
            continue;
        state.size = info.st_size;
        // A file shorter than 128 bytes is held whole: for 40 bytes the head is 40 bytes long. A
        // failed read leaves the head empty, and Restore then writes none of it.
        state.head.resize(std::min<size_t>(kHeadBytes, static_cast<size_t>(info.st_size)));
        if (pread(state.fd, state.head.data(), state.head.size(), 0) != static_cast<ssize_t>(state.head.size()))
            state.head.clear();
        if (info.st_size > 0) {
            state.last.resize(1);
            if (pread(state.fd, state.last.data(), 1, info.st_size - 1) != 1)
                state.last.clear();
        }
    }
}

int FileSnapshot::Restore() {
    int ok = 1;
    for (const State& state : states_) {
        if (!state.existed) {
            if (!state.hostPath.empty())
                unlink(state.hostPath.c_str());
            continue;
        }
        // Length first, then bytes: the saved last byte belongs at size - 1 of the old length.
        if (ftruncate(state.fd, state.size) != 0 ||
            pwrite(state.fd, state.head.data(), state.head.size(), 0) != static_cast<ssize_t>(state.head.size()) ||
            (!state.last.empty() && pwrite(state.fd, state.last.data(), 1, state.size - 1) != 1))
            ok = 0;
    }
    return ok;
}
