// The forms' one rule for edit boxes and the large keyboard. With the large keyboard on, a tap on
// an edit box opens the keyboard (the latitude or longitude keyboard for a CGeoEdit) with the box's
// text instead of reaching the box; on OK the box takes the text (notifying its change) and is
// marked modified. A flag of the form's class keeps a second keyboard from opening meanwhile. With
// the setting off, the box raises the soft input panel while it has the focus.
#pragma once

#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

#include <functional>

// Called from a form's PreTranslateInput for `edit`. 0 when the event is not a tap that opens the
// keyboard (another event or box, the setting off, a read-only box, a keyboard already open);
// otherwise the tap is consumed and the keyboard's result is returned (IdOk or IdCancel).
int OpenKeyboardOnTap(const ui::InputEvent& event, ui::Edit& edit, bool& keyboardOpen);

// The same with the latitude (kind 1) or longitude (kind 2) keyboard for a plain edit box;
// `geographic` picks the keyboard's degree layout or its plain number layout.
int OpenGeoKeyboardOnTap(const ui::InputEvent& event, ui::Edit& edit, int kind, bool geographic, bool& keyboardOpen);

// The same for the edit of a drop-down combo box: a tap on its text (not on its button, the square
// at the box's right end) opens the text keyboard with the box's text, which the box takes on OK.
// A drop-down list has no edit: 0.
int OpenKeyboardOnTap(const ui::InputEvent& event, ui::ComboBox& combo, bool& keyboardOpen);

// Binds the focus notifications of the form's box `editId`: with the large keyboard off, gaining
// the focus shows the input panel and losing it hides a panel the program raised. `onFocus`, when
// given, runs first whenever the box gains the focus (a form's own focus handling of the box).
void ShowInputPanelOnFocus(ui::Window& form, int editId, std::function<void()> onFocus = {});
