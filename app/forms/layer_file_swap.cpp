#include "app/forms/layer_file_swap.h"

#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"

#include <vector>

namespace {

// The prefix the attribute definitions give a layer's copy.
constexpr size_t kCopyPrefixLength = 3; // "new"

struct PendingFile {
    std::wstring copy;      // folder + "new..." file
    std::wstring target;    // the layer file it replaces
    std::wstring temporary; // beside the target, until the renames
};

void DeleteTemporaries(const std::vector<PendingFile>& files) {
    for (const PendingFile& file : files)
        files::DeleteFile(file.temporary);
}

} // namespace

bool SwapInLayerCopy(const std::wstring& layerPath, const std::wstring& layerName, const std::wstring& copyName) {
    const size_t slash = layerPath.rfind(L'\\');
    if (copyName.size() <= kCopyPrefixLength)
        return false;
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : layerPath.substr(0, slash + 1);

    std::vector<PendingFile> pending;
    for (const files::FindData& found : files::ListFiles(folder + copyName + L".*")) {
        if ((found.attributes & files::kAttributeDirectory) != 0 || found.name.size() <= kCopyPrefixLength)
            continue;
        PendingFile file;
        file.copy = folder + found.name;
        file.target = folder + found.name.substr(kCopyPrefixLength);
        file.temporary = file.target + L".swap";
        pending.push_back(file);
    }
    if (pending.empty())
        return false;

    for (size_t i = 0; i < pending.size(); ++i) {
        if (!files::CopyFile(pending[i].copy, pending[i].temporary, false)) {
            pending.resize(i + 1); // the failed copy leaves no temporary of its own, but a stale one may be there
            DeleteTemporaries(pending);
            return false;
        }
    }

    // The old list numbers the old fields; a copy that brings its own list renames it into place below.
    files::DeleteFile(folder + layerName + L".mnd");
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!files::ReplaceFile(pending[i].temporary, pending[i].target)) {
            // Nothing but a vanished folder stops a rename in place: keep the copy for another try.
            DeleteTemporaries(pending);
            return false;
        }
    }
    for (const PendingFile& file : pending)
        files::DeleteFile(file.copy);
    return true;
}
