#include "app/frame/static_tables.h"

#include "app/frame/ui_utils.h"
#include "platform/gdi/gdi_objects.h"

const AntennaModelInfo AntennaModelTable[4] = {
    {L"KTR205", L"(L1 GPS)", 0.105, 0.041},
    {L"ZEB407310", L"(L1 GPS/GLONASS)", 0.095, 0.048},
    {L"ZEB407311", L"(L1/L2/L5 GPS/GLONASS/GALILEO)", 0.095, 0.048},
    {L"QRN407520", L"(L1/L2 GPS/GLONASS)", 0.092, 0.052},
};

const wchar_t* const ReceiverBaudRateList[6] = {L"57600", L"115200", L"9600", L"4800", L"19200", L"38400"};

const wchar_t KeyboardUpperLetters[27] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const wchar_t KeyboardLowerLetters[27] = L"abcdefghijklmnopqrstuvwxyz";

const ReceiverMakerInfo ReferenceReceiverMakerTable[7] = {
    {L"BRENLOW", "BRENLOW"}, {L"LEICA/NOVATEL", "NOVATEL"}, {L"HALVORN", "HALVORN"}, {L"SEPTENTRIO", "SEPTENTRIO"},
    {L"TOPCON", "TOPCON"},   {L"JAVAD", "JAVAD"},           {L"Automatic", ""},
};

const wchar_t* const BaseBaudRateList[6] = {L"9600", L"19200", L"38400", L"57600", L"115200", L"4800"};

// There is no protocol code 2.
const RadioOption RadioProtocolTable[8] = {
    {L"TRANSPARENT(w EOT)", 0}, {L"MOLVERAN 450S", 1}, {L"SATEL", 3},          {L"PellacorII/IIe", 4},
    {L"MV450S(HW)", 5},         {L"PELLACOR3", 6},     {L"TRANPARENT FST", 7}, {L"Dorvo", 8},
};

const RadioOption RadioFormatTable[3] = {{L"TRANSPARENT", 0}, {L"MOLVERAN", 1}, {L"QLMB", 2}};
const RadioOption RadioFormatTableShort[2] = {{L"TRANSPARENT", 0}, {L"QLMB", 2}};

const RadioOption AirLinkSpeedTable[5] = {{L"4800", 0}, {L"8000", 2}, {L"9600", 3}, {L"16000", 4}, {L"19200", 5}};
const RadioOption AirLinkSpeedTable3[3] = {{L"4800", 0}, {L"9600", 3}, {L"19200", 5}};
const RadioOption AirLinkSpeedTable3B[3] = {{L"4800", 0}, {L"7600", 3}, {L"9600", 5}};

PanelFontPixels ComputePanelFontPixels(int dpiY) {
    PanelFontPixels p{};
    p.textHeight = gdi::PointsToPixels(9.75f, dpiY);
    p.lineHeight = gdi::PointsToPixels(15.0f, dpiY);
    p.textOffset = (p.lineHeight - p.textHeight) / 2;
    p.iconOffset = (p.lineHeight - gdi::PointsToPixels(12.0f, dpiY)) / 2;
    return p;
}

const PanelFontPixels FontPixelHeights = ComputePanelFontPixels(ScreenPixelsPerInchY());

std::wstring FileWriteErrorText;
