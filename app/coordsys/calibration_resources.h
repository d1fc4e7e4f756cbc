// Resource ids of the calibration forms (templates, icons and strings in the program's module).
#pragma once

enum CalibrationResource : int {
    IDD_CALIBRATION_POINTS = 245,
    IDD_HOR_CORRECTION = 246,
    IDD_VER_CORRECTION = 291,
    IDD_POINT_LOCAL = 247,
    IDD_POINT_GNSS = 248,

    // State icons of the points list, use 0 to 3.
    IDI_USE_NONE = 295,
    IDI_USE_VERTICAL = 294,
    IDI_USE_HORIZONTAL = 293,
    IDI_USE_BOTH = 292,

    IDS_POINT_ID = 515,
    IDS_HOR_RESIDUAL = 516,
    IDS_VER_RESIDUAL = 654,
    IDS_CHOOSE_GNSS_POINT = 835,
    IDS_CHOOSE_LOCAL_POINT = 836,
    IDS_HEIGHT_SHIFT_ONLY = 3959,
};
