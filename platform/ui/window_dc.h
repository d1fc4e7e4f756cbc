// A device context on a custom-painted window outside painting (the platform's GetDC): drawing
// goes into the window's picture, which is shown at once when the context goes, without a repaint.
// The picture stays until the window is invalidated. A window that is not custom-painted gets a
// context on a scratch bitmap that shows nothing.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/ui/window.h"

#include <memory>

namespace ui {

class WindowDC {
public:
    explicit WindowDC(Window& window);
    ~WindowDC();
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    gdi::DeviceContext& Context() { return *dc_; }

private:
    Window& window_;
    gdi::Bitmap scratch_;
    std::unique_ptr<gdi::DeviceContext> dc_;
};

} // namespace ui
