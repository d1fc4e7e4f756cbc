// Colours as the drawing code keeps them: COLORREF values 0x00BBGGRR, and the system colours that
// controls and owner-drawn rows are painted with. The system colours are fixed (the classic scheme),
// so that drawings and screen grabs are the same on every machine.
#pragma once

#include <cstdint>

namespace gdi {

using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(ColorRef c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(ColorRef c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Indexes of the system colours (the platform's COLOR_* numbers).
enum SysColorIndex {
    SysScrollBar = 0,
    SysBackground = 1,
    SysActiveCaption = 2,
    SysInactiveCaption = 3,
    SysMenu = 4,
    SysWindow = 5,
    SysWindowFrame = 6,
    SysMenuText = 7,
    SysWindowText = 8,
    SysCaptionText = 9,
    SysActiveBorder = 10,
    SysInactiveBorder = 11,
    SysAppWorkspace = 12,
    SysHighlight = 13,
    SysHighlightText = 14,
    SysButtonFace = 15,
    SysButtonShadow = 16,
    SysGrayText = 17,
    SysButtonText = 18,
    SysInactiveCaptionText = 19,
    SysButtonHighlight = 20,
    Sys3DDarkShadow = 21,
    Sys3DLight = 22,
    SysInfoText = 23,
    SysInfoBackground = 24,
    SysColorCount = 25
};

// The colour of a system colour index; black for an index outside the table.
ColorRef GetSysColor(int index);

} // namespace gdi
