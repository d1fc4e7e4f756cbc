// Resource ids of the external devices page and its connect dialog (templates in the program's module).
#pragma once

enum ExternalDevicesResourceIds {
    IDD_EXTERNAL_DEVICES_PAGE = 3940,
    IDD_CONNECT_DEVICE = 3941,
    IDC_DEVICES_LIST = 3942,
    IDC_DEVICES_CONNECT = 3943,
    IDC_DEVICES_DISCONNECT = 3944,
    IDC_CONNECT_DEVICE_TYPE = 3945,
    IDC_CONNECT_PORT = 3946,
    IDC_CONNECT_BAUD = 3947,
    // The program's message when a device does not open (start-up shows it too).
    IDS_CANNOT_CONNECT_EXTERNAL_DEVICE = 480,
};
