/*
 * Holds one process-wide set of screen metrics and derives dialog and font sizes in pixels from
 * it. SetScreen also passes the metrics to the gdi display, which keeps layout and drawing on one
 * density. Conversions read the metrics when called, so sizes computed before a change do not
 * follow it.
 */
#include "platform/ui/screen.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {
ScreenMetrics& Current() {
    static ScreenMetrics metrics;
    return metrics;
}
} // namespace

const ScreenMetrics& Screen() {
    return Current();
}

void SetScreen(const ScreenMetrics& metrics) {
    Current() = metrics;
    gdi::SetDisplay(gdi::DisplayFromDensity(metrics.width, metrics.height, metrics.dpiX, metrics.dpiY));
}

bool ParseScreenOption(const std::string& text, ScreenMetrics& out) {
    int w = 0, h = 0, dpi = 0;
    char extra = 0;
    ScreenMetrics m = out;
    // `extra` catches trailing text: "640x480@96x" fills four fields and is refused. The second
    // pattern refuses it too, because there the @ fills `extra`.
    if (std::sscanf(text.c_str(), "%dx%d@%d%c", &w, &h, &dpi, &extra) == 3 && w > 0 && h > 0 && dpi > 0) {
        m.dpiX = m.dpiY = dpi;
    } else if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) == 2 && w > 0 && h > 0) {
    } else {
        return false;
    }
    m.width = w;
    m.height = h;
    out = m;
    return true;
}

int ScreenWidth() {
    return Current().width;
}
int ScreenHeight() {
    return Current().height;
}
int ScreenDpiX() {
    return Current().dpiX;
}
int ScreenDpiY() {
    return Current().dpiY;
}

Size DialogBaseUnits() {
    return Size{gdi::MulDiv(6, Current().dpiX, 96), gdi::MulDiv(13, Current().dpiY, 96)};
}

int DialogXToPixels(int x) {
    return gdi::MulDiv(x, DialogBaseUnits().cx, 4);
}

int DialogYToPixels(int y) {
    return gdi::MulDiv(y, DialogBaseUnits().cy, 8);
}

Rect DialogToPixels(const Rect& du) {
    // Edges are converted, not sizes, so rectangles that share an edge in dialog units share it in
    // pixels.
    return Rect{DialogXToPixels(du.left), DialogYToPixels(du.top), DialogXToPixels(du.right),
                DialogYToPixels(du.bottom)};
}

int FontHeightForPoints(int points) {
    return -std::abs(gdi::MulDiv(points, Current().dpiY, 72));
}

} // namespace ui
