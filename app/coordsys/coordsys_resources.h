// Resource ids of the coordinate-system forms (templates and strings in the program's module).
#pragma once

enum CoordSysResource : int {
    IDD_COORD_SYSTEM_PAGE = 107,
    IDD_COORDINATE_SYSTEM = 220,
    IDD_PROJECTION_PAGE = 221,
    IDD_DATUM_PAGE = 222,

    // The chooser: dialog and job page.
    IDC_CS_GROUP = 1000,
    IDC_CS_PROJECTION = 1001,
    IDC_CS_DATUM = 1002,
    IDC_CS_LABEL = 1003,
    IDC_CS_NEW = 1006,
    IDC_CS_PROPERTIES = 1007,
    IDC_CS_VERTICAL = 1009,
    IDC_CS_VERTICAL_LABEL = 1075,

    IDS_DATUM_IN_USE = 152,
    IDS_UNIT_METRES = 261,
    IDS_UNIT_FEET = 263,
    IDS_UNIT_US_FEET = 264,
    IDS_PARAMETER_FIRST = 394, // "latitude of origin" ... 415 "pseudo standard parallel 1"
    IDS_ELLIPSOID_TITLE = 437, // "Ellipsoid - "
    IDS_ELLIPSOID_PARAMETERS = 438,
    IDS_ELLIPSOID = 489,
    IDS_LATITUDE_LONGITUDE = 655, // 655 + k: display name of projection class k
};
