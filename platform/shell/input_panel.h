// The soft input panel (the system's on-screen keyboard). On Linux the panel is a state of the
// program, drawn by no one: showing or hiding it changes the state and sends the setting-change
// broadcast (flag 0xE0, the platform's SPI_SETSIPINFO) to every window, so pages that scroll for the
// panel behave as on the device. The panel covers the bottom of the screen above the soft-key bar.
#pragma once

#include "platform/ui/types.h"

namespace shell {

constexpr int kSipInfoChanged = 0xE0; // SPI_SETSIPINFO

struct InputPanelInfo {
    bool visible = false;
    ui::Rect panel;       // screen pixels
    ui::Rect visibleDesk; // the screen above the panel (the whole work area when hidden)
};

class InputPanel {
public:
    static bool IsVisible();
    // Shows or hides the panel; a change broadcasts the setting change. Returns the previous state.
    static bool Show(bool visible);
    static InputPanelInfo Info();
    // A window's wish that the panel go down when it loses the focus (SHSipPreference forced down).
    static void ForceDown() { Show(false); }
};

} // namespace shell
