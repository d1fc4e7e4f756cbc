// Pictures of forms for a person to look at, written into the build folder.
#pragma once

#include "platform/ui/window.h"

#include <string>

inline bool TakePicture(const ui::Window& window, const std::string& fileName) {
    return window.GrabToPng(std::string(VELTRA_BINARY_ROOT) + "/" + fileName);
}
