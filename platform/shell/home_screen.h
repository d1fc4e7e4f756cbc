// The home-screen host: stands in for the device's home (today) screen. A top-level window at the
// screen metrics with a background of its own; it loads one item library through
// devices::LoadableLibrary ("homelauncher.dll" gives libhomelauncher.so), creates the item through
// entry 240 and stacks the item windows at the heights they report. Every 2 s it sends query-refresh
// and lays out again on an answer of 1. The home-screen reload broadcast (setting change 0xF2)
// arrives posted, from the event loop: it sends clear-cache, destroys the item windows, reloads the
// library and calls entry 240 again, so a reload never unloads the library under its own caller.
// Its settings command runs entry 241 modally.
#pragma once

#include "platform/devices/loadable_library.h"
#include "platform/shell/broadcast_listener.h"
#include "platform/shell/home_screen_item.h"
#include "platform/ui/buttons.h"
#include "platform/ui/message_target.h"
#include "platform/ui/window.h"

#include <memory>
#include <string>

namespace shell {

class HomeScreen : public ui::Window, public ui::MessageTarget {
public:
    HomeScreen();
    ~HomeScreen() override;

    // Makes the window at the screen metrics (shown) and listens for the broadcasts of the other
    // processes on the device root.
    bool CreateHost();
    // Runs every program of the Startup folder once, as the device's shell does at boot; how many.
    int RunStartupPrograms();
    // Loads the item library `library` (a name for LoadableLibrary) and makes the item; false when
    // the library or its entry 240 cannot be found or the item made no window (disabled).
    bool LoadItem(const std::wstring& library, const std::wstring& itemName, bool enabled);
    // Unloads the item (clear-cache, window destroyed, library unloaded).
    void UnloadItem();
    // The reload of the broadcast: unload, load again, make the item again.
    bool ReloadItem();
    // Runs the item's options (entry 241) modally; its result, -1 without an item.
    std::intptr_t RunItemSettings();
    // One query-refresh round (the 2-s timer's work); true when the item answered 1.
    bool QueryRefresh();

    ui::Window* ItemWindow() const { return itemWindow_; }
    const HomeScreenItem& ItemRecord() const { return record_; }
    int ReloadCount() const { return reloads_; }
    gdi::ColorRef TextColour() const { return textColour_; }

    std::intptr_t OnUserMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;
    std::wstring ClassName() const override { return L"DesktopExplorerWindow"; }
    void OnSettingChange(int flag, const std::wstring& section) override;
    void OnPaint(gdi::DeviceContext& dc) override;
    void OnTimer(int id) override;
    void OnSize(int width, int height) override;

    // The host's background at host coordinates (a vertical shade), drawn into `dc` whose origin is
    // at host (x, y).
    void DrawBackground(gdi::DeviceContext& dc, int x, int y, int width, int height) const;

private:
    void Layout();

    devices::LoadableLibrary library_;
    std::wstring libraryName_;
    std::wstring itemName_;
    bool enabled_ = true;
    HomeScreenItem record_{};
    ui::Window* itemWindow_ = nullptr;
    ui::Button settingsButton_;
    BroadcastListener listener_;
    int reloads_ = 0;
    gdi::ColorRef textColour_ = gdi::Rgb(0, 0, 0);
};

} // namespace shell
