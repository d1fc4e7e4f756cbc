// Resource ids of the layer forms in the program's module (rudizodiv.vrc): the layers page, the
// layer property pages and the add-layer dialog, their texts and pictures.
#pragma once

enum LayerFormResourceId {
    IDD_LAYERS_PAGE = 6710,
    IDC_LAYER_LIST = 6711,
    IDC_LAYER_ADD = 6712,
    IDC_LAYER_REMOVE = 6713,
    IDC_LAYER_MODIFY = 6714,
    IDC_LAYER_ROWS = 6702, // the list of the colour, style and fill pages
    IDC_LABEL_FIELDS = 6703,
    IDC_SCALE_SLIDER = 6704,
    IDC_SCALE_TEXT = 6705,

    IDS_SPECIFY_LAYER_NAME = 6720,
    IDS_CANNOT_ADD_LAYER = 6721,
    IDS_CANNOT_REMOVE_LOGGED_LAYER = 6722,
    IDS_CANNOT_SAVE_FILE = 6723,
    IDS_LAYER_PROPERTIES = 6724,
    IDS_LAYERS_COLUMN = 6725,
    IDS_BACKGROUND_FILES_COLUMN = 6726,
    IDS_NO_LABEL = 6727,
    IDS_COLOR_NAMES = 6730, // 15, in colour-index order
    IDS_STYLE_NAMES = 6745, // Thin, Medium, Thick, Dash
    IDS_FILL_NAMES = 6750,  // 8, in fill-index order

    IDB_COLORS16 = 144,
    IDB_COLORS32 = 335,
    IDB_UNCHECKED16 = 153,
    IDB_CHECKED16 = 154,
    IDB_STYLES16 = 155,
    IDB_STYLES32 = 339,
    IDB_FILLS16 = 156,
    IDB_FILLS32 = 338,
    IDB_RASTER16 = 157,
    IDB_RASTER32 = 340,
    IDB_UNCHECKED32 = 336,
    IDB_CHECKED32 = 337,
};
