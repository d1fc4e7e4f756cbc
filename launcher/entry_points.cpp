// The item library's two entry points (the device's ordinals 240 and 241), by name with C linkage.
#include "launcher/options_dialog.h"
#include "launcher/panel_window.h"
#include "platform/shell/home_screen_item.h"

#define LAUNCHER_EXPORT extern "C" __attribute__((visibility("default")))

LAUNCHER_EXPORT void* InitializePanelItem(HomeScreenItem* item, void* parentWindow) {
    using namespace launcher;
    if (!item || !item->enabled)
        return nullptr;
    LoadLauncherSettings(LibraryModel());
    auto* panel = new PanelWindow(LibraryModel(), item->services);
    if (!panel->CreatePanel(static_cast<ui::Window*>(parentWindow))) {
        delete panel;
        return nullptr;
    }
    // Set after CreatePanel succeeds, so a panel deleted above is never left here.
    LibraryPanel() = panel;
    // The void pointer loses the type, so the caller must read it back as ui::Window*. The cast
    // comes first because a base may lie at another address than the panel.
    return static_cast<ui::Window*>(panel);
}

LAUNCHER_EXPORT std::intptr_t PanelOptionsDlgProc(void* parentWindow) {
    return launcher::RunModalOptions(static_cast<ui::Window*>(parentWindow));
}
