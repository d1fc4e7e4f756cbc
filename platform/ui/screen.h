// The device screen the windows are laid out for, injectable so that tests and the desktop run see
// the handheld's geometry: by default a portrait 480 x 640 screen of 192 pixels per inch. Dialog
// units convert to pixels with fixed base units of the dialog font (MS Shell Dlg 8 pt, drawn with
// DejaVu Sans): 6 x 13 pixels at 96 dpi, scaled with the density (12 x 26 at 192 dpi), so layouts
// are the same on every machine.
#pragma once

#include "platform/ui/types.h"

#include <string>

namespace ui {

struct ScreenMetrics {
    int width = 480;
    int height = 640;
    int dpiX = 192;
    int dpiY = 192;
    friend bool operator==(const ScreenMetrics&, const ScreenMetrics&) = default;
};

const ScreenMetrics& Screen();
void SetScreen(const ScreenMetrics& metrics);

// Parses the command-line value "WIDTHxHEIGHT" or "WIDTHxHEIGHT@DPI" ("640x480@96"); false and
// `out` unchanged when it does not parse or a number is not positive.
bool ParseScreenOption(const std::string& text, ScreenMetrics& out);

// GetSystemMetrics-like answers for the screen: width, height, pixels per inch.
int ScreenWidth();
int ScreenHeight();
int ScreenDpiX();
int ScreenDpiY();

// The dialog base units of the current density (horizontal per 4 units, vertical per 8 units).
Size DialogBaseUnits();
// Dialog units to pixels, as MapDialogRect: x * baseX / 4 and y * baseY / 8, each edge rounded.
int DialogXToPixels(int x);
int DialogYToPixels(int y);
Rect DialogToPixels(const Rect& dialogUnits);

// Pixel height (negative: character height) of a font of `points` on the screen, as the dialog font
// is created: -MulDiv(points, dpiY, 72).
int FontHeightForPoints(int points);

// Keeps every pop-up menu, submenu, message box and dialog inside the program's screen (the main
// window, else the handheld's screen at the origin): one that would open partly outside is moved in,
// and one larger than the screen is made no larger. Installed once on the running Qt application.
void KeepPopupsOnProgramScreen();

} // namespace ui
