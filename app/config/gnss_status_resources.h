// Resource ids of the GNSS status views: the sky plot, the signal chart, the status sheet's pages
// and the status dialog (templates and strings in the program's module).
#pragma once

enum GnssStatusResourceIds {
    // The sky plot's azimuth labels at 0, 90, 180 and 270 degrees, in that order.
    IDS_SKY_NORTH = 4700,
    IDS_SKY_EAST = 4701,
    IDS_SKY_SOUTH = 4702,
    IDS_SKY_WEST = 4703,
    IDS_SATELLITES_TRACKED = 4704,
    IDD_SATELLITES_PAGE = 4710,
    IDD_SIGNAL_PAGE = 4711,
    IDD_GPS_STATUS_DLG = 4712,
    IDC_STATUS_SIGNAL_AREA = 4713,
    IDC_STATUS_SKY_AREA = 4714,
};

// Symbol bitmaps of the sky plot, three a group (used with first signal, used without, not used).
inline constexpr int kSymbolBitmaps[4][3] = {{142, 143, 141}, {139, 140, 138}, {329, 324, 328}, {326, 327, 325}};
inline constexpr int kSymbolBitmapsVga[4][3] = {{348, 347, 346}, {345, 344, 343}, {342, 353, 352}, {351, 350, 349}};
