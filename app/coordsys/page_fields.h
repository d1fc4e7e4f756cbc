// The definition pages' fields and the keyboards. With the large keyboard on, a tap on a field that
// is not read-only opens the keyboard with its text (the forms' keyboard rule); the field then
// takes the focus and the tap goes no further, and while a page's keyboard is open the page takes
// no input at all. A field gaining the focus tells the page whether it is one of the lower fields,
// which the page scrolls clear of the input panel; with the large keyboard off it raises the panel.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/dialog.h"

namespace coordsys {

struct PageFields {
    std::vector<int> keyboard; // edit boxes that open the keyboard
    std::vector<int> lower;    // those the input panel would cover
    int combo = 0;                       // a drop-down combo box whose edit opens it too (0: none)
};

// Binds the focus notifications of the fields; `setLower` receives whether a lower one took it.
void BindPageFieldFocus(ui::Dialog& page, const PageFields& fields, const std::function<void(bool)>& setLower);

// For a page's PreTranslateInput: true when `event` is taken (a keyboard open, or a tap that ran it).
bool PageFieldInput(ui::Dialog& page, const PageFields& fields, const ui::InputEvent& event, bool& keyboardOpen);

} // namespace coordsys
