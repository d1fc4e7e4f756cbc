/*
 * Copies a file and its companions into a new temporary folder and switches the device root there,
 * so the same device path leads to the copy. The old root is remembered, and the destructor
 * deletes the folder and switches back, so the object must outlive the use of the copies.
 */
#include "tools/layertool/scratch_copy.h"

#include "platform/files/device_root.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

bool ScratchCopy::Make(const std::wstring& devicePath, const std::vector<std::wstring>& sideExtensions) {
    std::string host;
    if (!files::ToHostPath(devicePath, host))
        return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "layertool-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    // Stored before anything is copied, so that the destructor also removes the folder after a
    // failed copy.
    folder_ = pattern;
    oldRoot_ = files::DeviceRoot();
    const std::filesystem::path root(oldRoot_);
    std::error_code error;
    auto copy = [&](const std::filesystem::path& from) {
        // Keeps the path below the old root, which is what lets the device paths stay valid under
        // the new one.
        const std::filesystem::path to = folder_ / std::filesystem::relative(from, root, error);
        std::filesystem::create_directories(to.parent_path(), error);
        return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    };
    if (!copy(host))
        return false;
    for (const std::wstring& extension : sideExtensions) {
        std::filesystem::path side(host);
        side.replace_extension(std::filesystem::path(extension));
        if (std::filesystem::exists(side, error) && !copy(side))
            return false;
    }
    return files::SetDeviceRoot(folder_);
}

ScratchCopy::~ScratchCopy() {
    if (folder_.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
    if (!oldRoot_.empty())
        files::SetDeviceRoot(oldRoot_);
}
