// The link-list fuzzers' device root and data-protection key, in a temporary folder of their own.
#pragma once

#include "platform/files/device_root.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

inline void UseFuzzFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltra-link-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    files::SetDeviceRoot(pattern + "/device");
}

// True when the field holds its zero within its width.
inline bool Terminated(const char* field, size_t width) { return std::memchr(field, 0, width) != nullptr; }
