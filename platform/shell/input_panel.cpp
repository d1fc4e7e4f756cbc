/*
 * Keeps one process-wide flag for the on-screen keyboard and works out the panel's geometry from
 * it and the current screen metrics on each request.
 */
#include "platform/shell/input_panel.h"

#include "platform/gdi/gdi_objects.h"
#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace shell {

namespace {
bool visible = false;
}

bool InputPanel::IsVisible() {
    return visible;
}

bool InputPanel::Show(bool show) {
    bool previous = visible;
    if (show != visible) {
        // Set before the broadcast, so a window that asks for Info while handling it sees the new
        // state.
        visible = show;
        ui::BroadcastSettingChange(kSipInfoChanged, {});
    }
    return previous;
}

InputPanelInfo InputPanel::Info() {
    InputPanelInfo info;
    info.visible = visible;
    int bottom = ui::ScreenHeight() - ui::SoftKeyBarHeight();
    // The device's keyboard panel is 80 pixels high at 96 dpi.
    int height = gdi::MulDiv(80, ui::ScreenDpiY(), 96);
    // At 192 dpi the height is 160, so the panel runs from bottom - 160 to bottom.
    info.panel = ui::Rect{0, bottom - height, ui::ScreenWidth(), bottom};
    info.visibleDesk = ui::Rect{0, 0, ui::ScreenWidth(), visible ? bottom - height : bottom};
    return info;
}

} // namespace shell
