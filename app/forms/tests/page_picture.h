// Pictures of forms for a person to look at, written into the build folder. Not under the thread
// sanitizer: Qt's raster engine converts images on pooled threads inside its own (uninstrumented)
// library, which the sanitizer reports as races of ours; the other builds take the pictures.
#pragma once

#include "platform/ui/window.h"

#include <string>

inline bool TakePicture(const ui::Window& window, const std::string& fileName) {
#if defined(__SANITIZE_THREAD__)
    (void)window;
    (void)fileName;
    return true;
#else
    return window.GrabToPng(std::string(VELTRA_BINARY_ROOT) + "/" + fileName);
#endif
}
