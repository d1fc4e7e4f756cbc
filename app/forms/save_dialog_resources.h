// Resource ids of the new-file and create-folder dialogs (rudizodiv.vrc).
#pragma once

// The code loads dialogs, finds controls and reads strings by these numbers, so a value changed
// here must change in the resource script too.
enum SaveDialogResourceId {
    IDD_SAVE = 314,
    IDM_SAVE_KEYS = 315,
    IDD_CREATE_FOLDER = 317,
    IDC_SAVE_NAME = 6860,
    IDC_SAVE_LOCATION = 6861,
    IDC_SAVE_FOLDER = 6862,
    IDC_SAVE_TYPE = 6863,
    IDC_SAVE_CREATE_FOLDER = 6864,
    IDC_CREATE_FOLDER_NAME = 6865,
    IDS_SAVE_MAIN_MEMORY = 6850,
    IDS_SAVE_NO_FOLDER = 6851,
    IDS_SAVE_DISALLOWED = 6852,
    IDS_SAVE_REPLACE = 6853,
    IDS_FOLDER_EXISTS = 6854,
};
