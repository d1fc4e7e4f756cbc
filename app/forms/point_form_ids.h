// Resource ids of the go-to, point, search and result forms (rudizodiv.vrc).
#pragma once

enum PointFormResourceId {
    IDD_GOTO = 102,
    IDD_GOTO_DEST = 172,
    IDD_POINTS = 298,
    IDD_POINT_INFO = 299,
    IDD_SEARCH = 207,
    IDD_SEARCH_RESULTS = 208,
    IDD_FIND_RESULTS = 301,
    IDB_SEARCH_ICONS_VGA = 332, // 32-pixel cells
    IDB_SEARCH_ICONS = 134,     // 16-pixel cells

    IDS_CANNOT_SAVE = 442,
    IDS_LATITUDE = 546,
    IDS_LONGITUDE = 547,
    IDS_EASTING = 548,
    IDS_NORTHING = 549,
    IDS_X = 863,
    IDS_Y = 864,

    // Go to: the label above the list, the layers and the list.
    IDC_GOTO_LABEL = 6100,
    IDC_GOTO_LAYER = 6101,
    IDC_GOTO_LIST = 6102,
    // Destination: the two modes, the coordinate edits with their labels, the layers and the list.
    IDC_DEST_COORDINATES = 6105,
    IDC_DEST_FROM_LIST = 6106,
    IDC_DEST_FIRST_LABEL = 6107,
    IDC_DEST_FIRST = 6108,
    IDC_DEST_SECOND_LABEL = 6109,
    IDC_DEST_SECOND = 6110,
    IDC_DEST_LAYER = 6111,
    IDC_DEST_LIST = 6112,
    // Points: the list and its four buttons.
    IDC_POINTS_LIST = 6115,
    IDC_POINTS_ADD = 6116,
    IDC_POINTS_DELETE = 6117,
    IDC_POINTS_EDIT = 6118,
    IDC_POINTS_FIND = 6119,
    // Point information: name, description, the two coordinates and the altitude with their labels.
    IDC_POINT_NAME = 6120,
    IDC_POINT_DESCRIPTION = 6121,
    IDC_POINT_FIRST_LABEL = 6122,
    IDC_POINT_FIRST = 6123,
    IDC_POINT_FIRST_UNIT = 6124,
    IDC_POINT_SECOND_LABEL = 6125,
    IDC_POINT_SECOND = 6126,
    IDC_POINT_SECOND_UNIT = 6127,
    IDC_POINT_ALTITUDE = 6128,
    IDC_POINT_ALTITUDE_UNIT = 6129,
    // Search: the criteria list, the layer label and box; the result lists and their buttons.
    IDC_SEARCH_LIST = 6130,
    IDC_SEARCH_LAYER_LABEL = 6131,
    IDC_SEARCH_LAYER = 6132,
    IDC_RESULTS_LIST = 6135,
    IDC_RESULTS_EDIT = 6136,
    IDC_RESULTS_DELETE = 6137,

    IDS_POINT_LABEL = 6150,  // "Point"
    IDS_LAYER_LABEL = 6151,  // "Layer"
    IDS_DELETE_POINT = 6152, // "Delete point %1 ?"
};
