#include "app/forms/photo_functions.h"

#include "platform/shell/camera.h"

namespace {
constexpr size_t kMaxPath = 260; // characters with the terminating null
}

int CapturePhoto(std::wstring& path, const std::wstring& initialFolder) {
    std::wstring captured;
    path.clear();
    if (shell::CaptureCamera(shell::CaptureRequest{initialFolder, {}, {}}, captured) != shell::CaptureResult::Ok ||
        captured.size() >= kMaxPath)
        return 0;
    path = captured;
    return 1;
}

int PickPicture(std::wstring& path) {
    std::wstring chosen;
    // A path that does not fit is refused rather than cut to a file that is not the one chosen.
    if (!shell::ChoosePicture({}, {}, chosen) || chosen.empty() || chosen.size() >= kMaxPath)
        return 0;
    path = chosen;
    return 1;
}
