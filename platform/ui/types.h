// Values every window, dialog and form passes around: results of modal runs, control notifications,
// virtual-key codes (the device's VK_* numbers, F3/F4 being the phone keys) and geometry.
#pragma once

#include "platform/gdi/geometry.h"

#include <string>

namespace ui {

using gdi::Point;
using gdi::Rect;
using gdi::Size;

// Results of modal runs and message boxes, and the command ids of the OK and Cancel buttons.
enum DialogResult { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

// Notifications a control sends its parent window.
enum class Notify {
    Clicked,       // button, check box, radio button; a tap on a static with NOTIFY
    DoubleClicked, // button, list box, list view row
    Change,        // edit text changed (also by SetText), track bar or spin position changed
    SetFocus,
    KillFocus,
    SelChange,    // combo box, list box, tab control, month calendar selection
    DropDown,     // combo box list about to open
    CloseUp,      // combo box list closed
    EditChange,   // text typed into a drop-down combo box's edit
    ItemChanged,  // list view row state (selection, check) changed
    ItemActivate, // list view row activated (double tap or Enter)
    ColumnClick,  // list view header tapped
    RowClick,     // list view row tapped
    Scroll,       // scroll bar or track bar moved by the user
};

// Detail of a notification: the control id, and for list views the row and column.
struct NotifyInfo {
    int id = 0;
    Notify code = Notify::Clicked;
    int row = -1;
    int column = -1;
    Point point;
    // ItemChanged of a list view row's state image: the image before and after (1-based; else 0).
    int oldState = 0, newState = 0;
};

// Virtual-key codes.
enum Key {
    VkBack = 0x08,
    VkTab = 0x09,
    VkReturn = 0x0D,
    VkShift = 0x10,
    VkControl = 0x11,
    VkMenu = 0x12,
    VkEscape = 0x1B,
    VkSpace = 0x20,
    VkPrior = 0x21,
    VkNext = 0x22,
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    VkDelete = 0x2E,
    Vk0 = 0x30,
    VkA = 0x41,
    VkF1 = 0x70,
    VkF2 = 0x71,
    VkF3 = 0x72,
    VkF4 = 0x73,
    VkF5 = 0x74,
    VkF6 = 0x75,
    VkF7 = 0x76,
    VkF8 = 0x77,
    VkF9 = 0x78,
    VkF10 = 0x79,
    VkF11 = 0x7A,
    VkF12 = 0x7B,
    VkF13 = 0x7C,
    VkF14 = 0x7D,
    VkF15 = 0x7E,
    VkF16 = 0x7F,
    VkF24 = 0x87
};

// A calendar date (month 1..12, day 1..31).
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

} // namespace ui
