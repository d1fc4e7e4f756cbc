// Screen sizes the layer forms are laid out in: the VGA test that picks 32- or 16-pixel pictures,
// and point sizes in screen pixels (dpi x points / 72 in single precision, plus 0.5, truncated).
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/ui/screen.h"

namespace layer_forms {

inline bool IsVga() {
    return ui::ScreenWidth() >= 480 && ui::ScreenHeight() >= 640;
}
inline int PointsX(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiX());
}
inline int PointsY(float points) {
    return gdi::PointsToPixels(points, ui::ScreenDpiY());
}
// The bold Arial of 9.75 points the forms' buttons use.
inline gdi::Font ButtonFont() {
    return gdi::Font{L"Arial", -PointsY(9.75f), 700};
}

} // namespace layer_forms
