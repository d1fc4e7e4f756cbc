// The forms' one rule for edit boxes and the large keyboard. With the large keyboard on, a tap on
// an edit box opens the keyboard (the latitude or longitude keyboard for a CGeoEdit) with the box's
// text instead of reaching the box; on OK the box takes the text (notifying its change) and is
// marked modified. A flag of the form's class keeps a second keyboard from opening meanwhile. With
// the setting off, the box raises the soft input panel while it has the focus.
#pragma once

#include "platform/ui/edit.h"

// Called from a form's PreTranslateInput for `edit`. 0 when the event is not a tap that opens the
// keyboard (another event or box, the setting off, a read-only box, a keyboard already open);
// otherwise the tap is consumed and the keyboard's result is returned (IdOk or IdCancel).
int OpenKeyboardOnTap(const ui::InputEvent& event, ui::Edit& edit, bool& keyboardOpen);

// Binds the focus notifications of the form's box `editId`: with the large keyboard off, gaining
// the focus shows the input panel and losing it hides a panel the program raised.
void ShowInputPanelOnFocus(ui::Window& form, int editId);
