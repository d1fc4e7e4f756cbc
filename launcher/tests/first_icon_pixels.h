// The panel's first icon cell as grabbed, for tests that wait for an icon to be drawn.
#pragma once

#include "platform/gdi/bitmap.h"

#include <vector>

namespace launcher::testing {

// The pixels of the first icon cell of the default layout (16-pixel icons from (2, 22)).
inline std::vector<gdi::ColorRef> FirstIconPixels(const gdi::Bitmap& grab) {
    std::vector<gdi::ColorRef> pixels;
    for (int y = 22; y < 38; ++y)
        for (int x = 2; x < 18; ++x)
            pixels.push_back(grab.GetPixel(x, y));
    return pixels;
}

} // namespace launcher::testing
