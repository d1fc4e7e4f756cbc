// Resource ids of the correction link forms (templates and texts in the program's module): the
// corrections link page, the network, GSM, serial-port, UHF and Bluetooth sheets and their dialogs.
// Templates keep the numbers the receiver's own forms use; controls and texts sit in 4300-4499.
#pragma once

enum LinkResourceIds {
    IDD_PORT_SETTINGS_PAGE = 134,
    IDD_GSM_SETTINGS_PAGE = 138,
    IDD_GPRS_SETTINGS_PAGE = 139,
    IDD_GPRS_MODE_PAGE = 140,
    IDD_NTRIP_SETTINGS_PAGE = 141,
    IDD_NTRIP_STATIONS = 152,
    IDD_NTRIP_STATION_DETAILS = 175,
    IDD_DIALING = 179,
    IDD_DIRECT_IP_SETTINGS_PAGE = 278,
    IDD_REAL_TIME_DIFF_PAGE = 4300,

    // Serial-port page.
    IDC_PORT_NAME = 4301,
    IDC_PORT_BAUD = 4302,

    // NTRIP page.
    IDC_NTRIP_NAME = 4310,
    IDC_NTRIP_DEL = 4311,
    IDC_NTRIP_HOST = 4312,
    IDC_NTRIP_PORT = 4313,
    IDC_NTRIP_LOGIN_LABEL = 4314,
    IDC_NTRIP_LOGIN = 4315,
    IDC_NTRIP_PASSWORD_LABEL = 4316,
    IDC_NTRIP_PASSWORD = 4317,
    IDC_NTRIP_STATION_LABEL = 4318,
    IDC_NTRIP_MOUNT_POINT = 4319,
    IDC_NTRIP_BROWSE = 4320,
    IDC_NTRIP_SEND_POSITION = 4321,

    // Station dialogs.
    IDC_STATIONS_LIST = 4325,
    IDC_STATIONS_DETAILS = 4326,
    IDC_STATION_DETAILS_LIST = 4327,

    // Mode, GPRS and direct-IP pages.
    IDC_MODE_DIRECT_IP = 4330,
    IDC_MODE_NTRIP = 4331,
    IDC_MODE_RESEND = 4332,
    IDC_GPRS_ACCESS_POINT = 4335,
    IDC_GPRS_LOGIN = 4336,
    IDC_GPRS_PASSWORD = 4337,
    IDC_GPRS_PIN = 4338,
    IDC_DIP_NAME = 4340,
    IDC_DIP_DEL = 4341,
    IDC_DIP_HOST = 4342,
    IDC_DIP_PORT = 4343,

    // GSM page and the dialing dialog.
    IDC_GSM_PIN_LABEL = 4345,
    IDC_GSM_PIN = 4346,
    IDC_GSM_PHONE_LABEL = 4347,
    IDC_GSM_PHONE = 4348,
    IDC_DIALING_STATUS = 4349,

    // Corrections link page.
    IDC_LINK_LIST = 4355,
    IDC_LINK_ACTION = 4356,
    IDC_LINK_BASE_TYPE = 4357,

    // Texts.
    IDS_SERIAL_PORT_SETTINGS = 4400,
    IDS_NETWORK_SETTINGS = 4401,
    IDS_GSM_MODEM_SETTINGS = 4402,
    IDS_UHF_RADIO_SETTINGS = 4403,
    IDS_CHOOSE_BLUETOOTH_CONNECTION = 4404,
    IDS_UNABLE_TO_LOAD_SOURCE_TABLE = 4405,
    IDS_UNABLE_TO_DIAL = 4406,
    IDS_UNABLE_TO_CONNECT = 4407,
    IDS_DIALING = 4408,
    IDS_DIALING_NAME = 4409, // "Dialing  %1 ..."
    IDS_DIALING_PROGRESS = 4410, // "Dialing  %1"
    IDS_DIALING_FAILED = 4411,
    IDS_DIALING_SUCCEEDED = 4412,
    IDS_TALKING_TO_RECEIVER = 4413, // caption of the wait form
};
