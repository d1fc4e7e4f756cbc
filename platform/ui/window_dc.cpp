/*
 * Draws into a paint widget's buffer outside its paint cycle and shows that buffer on destruction;
 * other windows get a one-pixel bitmap that is discarded.
 */
#include "platform/ui/window_dc.h"

#include "platform/ui/qt_private.h"
#include "platform/ui/screen.h"

namespace ui {

namespace {
detail::PaintWidget* PaintWidgetOf(Window& window) {
    return dynamic_cast<detail::PaintWidget*>(detail::WidgetOf(&window));
}
} // namespace

WindowDC::WindowDC(Window& window) : window_(window) {
    if (detail::PaintWidget* w = PaintWidgetOf(window)) {
        dc_ = std::make_unique<gdi::DeviceContext>(w->Buffer(), ScreenDpiY());
    } else {
        scratch_ = gdi::Bitmap(1, 1);
        dc_ = std::make_unique<gdi::DeviceContext>(scratch_, ScreenDpiY());
    }
}

WindowDC::~WindowDC() {
    // The context goes first, so ShowBuffer runs with no device context still open on the buffer.
    dc_.reset();
    if (detail::PaintWidget* w = PaintWidgetOf(window_))
        w->ShowBuffer();
}

} // namespace ui
