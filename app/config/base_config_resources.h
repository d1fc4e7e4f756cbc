// Resource ids of the configuration dialog and the base station pages (templates and texts in the
// program's module, rudizodiv.vrc).
#pragma once

enum BaseConfigResourceIds {
    IDD_CONFIG_DIALOG = 6200,
    IDD_BASE_LINK_PAGE = 6201,
    IDD_BASE_FORMAT_PAGE = 6202,
    IDD_BASE_STATION_PAGE = 6203,
    IDD_BASE_POSITION_PAGE = 6204,

    // Configuration dialog
    IDC_CONFIG_ROLE = 6210,
    IDC_CONFIG_SETTINGS = 6211,

    // Base pages
    IDC_BASE_LINK_LIST = 6220,
    IDC_BASE_LINK_SETTINGS = 6221,
    IDC_BASE_FORMAT_LIST = 6225,
    IDC_BASE_STATION_ID = 6228,
    IDC_BASE_SITE = 6230,
    IDC_BASE_FIRST_LABEL = 6231, // "Latitude:" or "Easting:"
    IDC_BASE_FIRST = 6232,
    IDC_BASE_FIRST_UNIT = 6233,
    IDC_BASE_SECOND_LABEL = 6234, // "Longitude:" or "Northing:"
    IDC_BASE_SECOND = 6235,
    IDC_BASE_SECOND_UNIT = 6236,
    IDC_BASE_ALTITUDE_LABEL = 6237,
    IDC_BASE_ALTITUDE = 6238,
    IDC_BASE_ALTITUDE_UNIT = 6239,
    IDC_BASE_CURRENT_POSITION = 6240,
    IDC_BASE_PICK_POINT = 6241,
    IDC_BASE_SITE_LABEL = 6242,

    IDS_STATION_ID_TOO_LARGE = 6250,
    IDS_SAVE_BASE_POSITION = 6251,
    IDS_SITE = 6252,
    IDS_EASTING = 548,
    IDS_NORTHING = 549,
};
