// The program's fixed vocabulary, built once before the application starts: the built-in antenna
// models, the baud-rate lists, the makes of reference receivers, the UHF radio protocols, formats
// and air-link speeds, the on-screen keyboard letters and the panel font sizes. The Bluetooth name
// lock lives with the Bluetooth services (app/config), the field schemas with the CSV storages
// (app/storage) and the symbol library with the map model (app/map).
//
// Every table but the font sizes is constant data, so it exists before any code runs; the font
// sizes are computed during static initialisation from the screen's vertical resolution then.
#pragma once

#include <string>

struct AntennaModelInfo {
    const wchar_t* modelCode;
    const wchar_t* bandText;
    double radius;         // metres
    double verticalOffset; // metres
};

struct ReceiverMakerInfo {
    const wchar_t* displayName;
    char code[32]; // sent to the receiver; NUL-padded
};

struct RadioOption {
    const wchar_t* text;
    int code; // sent to the receiver
};

extern const AntennaModelInfo AntennaModelTable[4];
// The order in which a receiver's baud rate is probed.
extern const wchar_t* const ReceiverBaudRateList[6];
extern const wchar_t KeyboardUpperLetters[27];
extern const wchar_t KeyboardLowerLetters[27];
extern const ReceiverMakerInfo ReferenceReceiverMakerTable[7];
extern const wchar_t* const BaseBaudRateList[6];
extern const RadioOption RadioProtocolTable[8];
extern const RadioOption RadioFormatTable[3];
extern const RadioOption RadioFormatTableShort[2];
extern const RadioOption AirLinkSpeedTable[5];
extern const RadioOption AirLinkSpeedTable3[3];
extern const RadioOption AirLinkSpeedTable3B[3];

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
