// Resource ids of the form controls' templates and texts in the program's module (rudizodiv.vrc).
#pragma once

enum FormResourceId {
    IDD_CALENDAR = 158,
    IDC_CALENDAR_MONTH = 1158,
    IDC_CALENDAR_CAPTION = 1159,

    IDD_KEYBOARD = 302,
    IDC_KEYBOARD_EDIT = 1302,
    IDC_KEYBOARD_FIRST_KEY = 1310, // the 42 character keys follow one another
    IDC_KEYBOARD_DIGIT_0 = 1360,   // "0" to "9" follow one another
    IDC_KEYBOARD_ALPHABET = 1370,
    IDC_KEYBOARD_CAPSLOCK = 1371,
    IDC_KEYBOARD_RIGHT = 1372,
    IDC_KEYBOARD_LEFT = 1373,
    IDC_KEYBOARD_SPACE = 1374,
    IDC_KEYBOARD_BACKSPACE = 1375,
    IDD_KEYBOARD_SETTINGS = 316,
    IDC_USE_LARGE_KEYBOARD = 1316,

    IDS_LATIN_ALPHABET = 241,
    IDS_LANGUAGE_ALPHABET = 245,
    IDS_UPPER_LETTERS = 840, // to 881, ended by a single blank
    IDS_LOWER_LETTERS = 882, // to 923
    IDS_PUNCTUATION = 938,   // to 965
};
