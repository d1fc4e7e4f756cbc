/*
 * Defines the shared lookup tables and works out the panel font sizes from the screen's resolution
 * during static initialisation.
 */
#include "app/frame/static_tables.h"

#include "app/frame/ui_utils.h"
#include "platform/gdi/gdi_objects.h"

const wchar_t* const ReceiverBaudRateList[6] = {L"57600", L"115200", L"9600", L"4800", L"19200", L"38400"};

// 26 letters and the terminating NUL.
const wchar_t KeyboardUpperLetters[27] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const wchar_t KeyboardLowerLetters[27] = L"abcdefghijklmnopqrstuvwxyz";

const ReceiverMakerInfo ReferenceReceiverMakerTable[7] = {
    {L"BRENLOW", "BRENLOW"}, {L"LEICA/NOVATEL", "NOVATEL"}, {L"HALVORN", "HALVORN"}, {L"SEPTENTRIO", "SEPTENTRIO"},
    {L"TOPCON", "TOPCON"},   {L"JAVAD", "JAVAD"},           {L"Automatic", ""},
};

// The same six rates as ReceiverBaudRateList in another order, so an index belongs to one list: 0
// is 9600 here and 57600 there.
const wchar_t* const BaseBaudRateList[6] = {L"9600", L"19200", L"38400", L"57600", L"115200", L"4800"};

PanelFontPixels ComputePanelFontPixels(int dpiY) {
    PanelFontPixels p{};
    p.textHeight = gdi::PointsToPixels(9.75f, dpiY);
    p.lineHeight = gdi::PointsToPixels(15.0f, dpiY);
    // At 96 dpi the text is 13 pixels in a line of 20, giving an offset of 3 after integer
    // division; a 16-pixel icon gets 2.
    p.textOffset = (p.lineHeight - p.textHeight) / 2;
    p.iconOffset = (p.lineHeight - gdi::PointsToPixels(12.0f, dpiY)) / 2;
    return p;
}

// Computed before main starts, so static initialisers in other source files must not rely on it
// being ready.
const PanelFontPixels FontPixelHeights = ComputePanelFontPixels(ScreenPixelsPerInchY());

std::wstring FileWriteErrorText;
