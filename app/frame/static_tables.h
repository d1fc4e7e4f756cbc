// The program's fixed vocabulary, built once before the application starts: the baud-rate lists,
// the makes of reference receivers, the on-screen keyboard letters and the panel font sizes. The
// antenna models, the UHF radio tables and the Bluetooth name lock live with the receiver forms
// (app/config), the field schemas with the CSV storages (app/storage) and the symbol library with
// the map model (app/map).
//
// Every table but the font sizes is constant data, so it exists before any code runs; the font
// sizes are computed during static initialisation from the screen's vertical resolution then.
#pragma once

#include <string>

struct ReceiverMakerInfo {
    const wchar_t* displayName;
    char code[32]; // sent to the receiver; NUL-padded
};

// The order in which a receiver's baud rate is probed.
extern const wchar_t* const ReceiverBaudRateList[6];
extern const wchar_t KeyboardUpperLetters[27];
extern const wchar_t KeyboardLowerLetters[27];
extern const ReceiverMakerInfo ReferenceReceiverMakerTable[7];
extern const wchar_t* const BaseBaudRateList[6];

// Device pixels of the status and position panels.
struct PanelFontPixels {
    int textHeight; // 9.75 pt
    int lineHeight; // 15 pt
    int textOffset; // (line - text) / 2
    int iconOffset; // (line - 12 pt) / 2
};
PanelFontPixels ComputePanelFontPixels(int dpiY);
extern const PanelFontPixels FontPixelHeights;

// Filled by the file-write error report of the mapped files; empty until then.
extern std::wstring FileWriteErrorText;
