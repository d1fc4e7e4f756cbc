// Resource ids of the receiver sheet's receiver, antenna, recording and advanced pages (templates and
// texts in the program's module, rudizodiv.vrc).
#pragma once

#include "app/forms/troubleshoot_resources.h" // the memory texts

enum ReceiverConfigResourceIds {
    IDD_GPS_RECEIVER_PAGE = 4100,
    IDD_ANTENNA_HEIGHT_PAGE = 4101,
    IDD_RAW_DATA_PAGE = 4102,
    IDD_ROVER_ADVANCED_PAGE = 4103,

    // Receiver page
    IDC_RECEIVER_INTERNAL = 4110, // "Internal" and "External", one radio group
    IDC_RECEIVER_EXTERNAL = 4111,
    IDC_RECEIVER_BLUETOOTH = 4112, // "Bluetooth" and "Serial", one radio group
    IDC_RECEIVER_SERIAL = 4113,
    IDC_RECEIVER_PORT_LABEL = 4114,
    IDC_RECEIVER_PORT = 4115,
    IDC_RECEIVER_DEVICES_LABEL = 4116,
    IDC_RECEIVER_DEVICES = 4117,
    IDC_RECEIVER_ADD = 4118,
    IDC_RECEIVER_DELETE = 4119,

    // Antenna page
    IDC_ANTENNA_HEIGHT = 4120,
    IDC_ANTENNA_UNIT = 4121,
    IDC_ANTENNA_SLANT = 4122, // "Slant" and "Vertical", one radio group
    IDC_ANTENNA_VERTICAL = 4123,
    IDC_ANTENNA_TYPE_LABEL = 4124,
    IDC_ANTENNA_TYPE = 4125,
    IDC_ANTENNA_VIRTUAL = 4126,

    // Recording page
    IDC_RAW_RECORD = 4130,
    IDC_RAW_STORAGE = 4131,
    IDC_RAW_INTERVAL = 4132,
    IDC_RAW_RECORD_GPX = 4133,
    IDC_RAW_FILE_LABEL = 4134,
    IDC_RAW_FILE = 4135,
    IDC_RAW_FOLDER_LABEL = 4136,
    IDC_RAW_FOLDER = 4137,
    IDC_RAW_LOCATION_LABEL = 4138,
    IDC_RAW_LOCATION = 4139,

    // Advanced page
    IDC_RTCM_COORD_TRANSFORM = 4140,

    IDS_CANNOT_SET_ANTENNA_HEIGHT = 4150,
    IDS_CANNOT_SET_ANTENNA_TYPE = 4151,
    IDS_BAD_RAW_DATA_INTERVAL = 4152,
    IDS_FOLDER_NONE = 4156,
    IDS_RECEIVER_CANNOT_CONNECT_GPS = 464,
    IDS_WAIT_CONNECTING_RECEIVER = 3001,
    IDS_UNIT_METRES = 261,
    IDS_UNIT_FEET = 263,
};
