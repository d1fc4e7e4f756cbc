// The home screen's item interface: what the home-screen host (home_screen.h) and an item library
// (the launcher panel) agree on. The library exports two entry points by name with C linkage; the
// device exported them by ordinal, and the host maps ordinals 240 and 241 to these names:
//   240  InitializePanelItem(item record, parent window) -> the item's window, or null when the
//        record says the item is disabled;
//   241  PanelOptionsDlgProc(parent window) -> runs the item's options dialog modally, its result.
// Windows cross the interface as opaque pointers to ui::Window. The item library links no platform
// library: it uses the host's one copy, which the host exports.
//
// The host sends the item window two messages through ui::SendUserMessage (message_target.h): clear-cache
// (WM_USER + 242) before it unloads the library, and query-refresh (WM_USER + 243, lParam = the
// item record) every two seconds; an answer of 1 says the item set its new height in the record
// and wants the items laid out again. The item asks its parent (the host window) the same way for
// the host's background under the item and for the text colour.
#pragma once

#include <cstdint>

extern "C" {

struct HomeScreenServices {
    // Opens a file as the device's shell does (shell_execute.h); 1 when something was started.
    int (*execute)(const wchar_t* file, const wchar_t* arguments);
};

struct HomeScreenItem {
    const wchar_t* name;                // the item's name in the home screen's list
    int enabled;                        // 0: the item must not make a window
    void* library;                      // the devices::LoadableLibrary that loaded the item
    int height;                         // set by the item on query-refresh, in pixels
    const HomeScreenServices* services; // the host's services
};

typedef void* (*InitializePanelItemFunction)(HomeScreenItem* item, void* parentWindow);
typedef std::intptr_t (*PanelOptionsDlgProcFunction)(void* parentWindow);
}

namespace shell {

inline constexpr int kWmUser = 0x0400;
inline constexpr int kItemClearCache = kWmUser + 242;
inline constexpr int kItemQueryRefresh = kWmUser + 243;
// Asked of the host window by an item: draw the host's background into the item's context
// (wParam: gdi::DeviceContext*, lParam: the item's ui::Window*), answer 1.
inline constexpr int kHostDrawBackground = kWmUser + 244;
// Asked of the host window by an item: the text colour (a gdi::ColorRef).
inline constexpr int kHostTextColour = kWmUser + 245;

inline constexpr int kInitializeItemOrdinal = 240;
inline constexpr int kItemOptionsOrdinal = 241;

// The exported name of an item entry point given by its ordinal; null for another ordinal.
inline const char* ItemEntryName(int ordinal) {
    return ordinal == kInitializeItemOrdinal ? "InitializePanelItem"
           : ordinal == kItemOptionsOrdinal  ? "PanelOptionsDlgProc"
                                             : nullptr;
}

} // namespace shell
