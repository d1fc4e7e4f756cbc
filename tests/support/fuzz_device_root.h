// A device root for fuzz targets that read their input from a device file: one temporary folder
// per process, made on first use and removed when the process ends.
#pragma once

#include "platform/files/device_root.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz_support {

inline const std::string& DeviceRoot() {
    // Never freed: the folder is removed at exit, after the statics are gone.
    static const std::string* root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr || !files::SetDeviceRoot(pattern))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*root, ignored);
        });
        return new std::string(pattern);
    }();
    return *root;
}

// Writes the bytes to a device path (its folders made) and returns the host path.
inline std::string WriteDeviceFile(const std::wstring& devicePath, std::string_view bytes) {
    DeviceRoot();
    std::string host;
    if (!files::ToHostPath(devicePath, host))
        std::abort();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ignored);
    std::ofstream(host, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return host;
}

} // namespace fuzz_support
