// Resource ids of the program's module (rudizodiv.vrc) that the code names.
#pragma once

enum ResourceId {
    IDR_MAINFRAME = 164,  // document string, main menu
    IDI_PROGRAM = 183,    // program and notification icon
    IDB_SYMBOLS_16 = 181, // built-in point symbols, 16-pixel cells
    IDB_SYMBOLS_32 = 334, // the same in 32-pixel cells (VGA)
    IDD_ABOUTBOX = 285,
    IDD_ABOUT_PORTRAIT = 100, // layouts the about box takes when the screen turns
    IDD_ABOUT_LANDSCAPE = 200,
    IDC_ABOUT_ICON = 201,
    IDC_ABOUT_NAME = 202,
    IDC_ABOUT_TEXT = 203,
    IDC_ABOUT_VERSION = 1270,
    IDS_APP_TITLE = 57344,
    IDS_VERSION = 234,
    IDS_CANNOT_OPEN_FILE = 138,
    IDS_PICTURE = 352,
    IDS_CANNOT_SAVE_PHOTO_GPS = 380,
    IDS_CANNOT_SAVE = 442,
    IDS_NEW = 301,
    IDS_NEW_JOB_FILTER = 974,
    IDS_KM = 260,
    IDS_M = 261,
    IDS_MI = 262,
    IDS_FT = 263,
    IDS_STOP_LOGGING = 381,
    IDS_CANNOT_CONNECT_GPS = 464,
    IDS_CANNOT_RECORD_RAW = 478,
    IDS_CANNOT_CONNECT_DEVICE = 480,
    IDS_OPEN_FILTER = 507,
    IDS_ANTENNA_HEIGHT_FAILED = 563,
    IDS_STATION_ID_FAILED = 564,
    IDS_BASE_POSITION_FAILED = 565,
    IDS_BASE_FORMAT_FAILED = 566,
    IDS_GSM_FAILED = 568,
    IDS_MODEM_PROTOCOL_FAILED = 570,
    IDS_NETWORK_FAILED = 571,
    IDS_NTRIP_FAILED = 572,
    IDS_DATA_LINK_FAILED = 573,
    IDS_BLUETOOTH_PORT_FAILED = 574,
    IDS_GNSS_BASE_FAILED = 575,
    IDS_RAW_INTERVAL_FAILED = 577,
    IDS_RAW_STORAGE_FAILED = 578,
    IDS_SITE_ATTRIBUTES_FAILED = 579,
    IDS_ANTENNA_TYPE_FAILED = 826,
    IDS_BASE_TOO_FAR = 829,
    IDS_DISCONNECT_LINK = 975,
    // The program's own texts, beyond the ids of the original string table.
    IDS_WAIT_CONNECT = 3001,
    IDS_WAIT_CONFIGURE = 3002,
    IDS_WAIT_CLOSE = 3003,
    IDS_SETTINGS_DAMAGED = 3004,
    IDS_SETTINGS_NOT_SAVED = 3005,
    IDS_DEVICE_ROOT_UNUSABLE = 3006,
    IDS_SETTINGS_UNREADABLE = 3007,
};

enum CommandId {
    ID_LOG = 32788,
    ID_STOP = 32821,
    ID_PAUSE = 32822,
    ID_ZOOM_IN = 32777,
    ID_ZOOM_OUT = 32779,
    ID_OPTIONS = 32783,
    ID_STATUS = 32845,
    ID_GPS_STATUS = 32790, // the receiver's satellite tracking dialog
    ID_CONFIGURATION = 32846,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

inline constexpr int TrayIconId = 32800;
inline constexpr int WM_TRAYNOTIFY = 0x8000 + 31; // WM_APP + 31
