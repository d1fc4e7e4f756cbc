/*
 * Connects a page's edit boxes and optional combo box to the keyboards: one function reports focus
 * changes, the other turns stylus taps into keyboard input. Both work from the same PageFields
 * lists.
 */
#include "app/coordsys/page_fields.h"

#include <algorithm>

#include "app/forms/keyboard_tap.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"

namespace coordsys {

void BindPageFieldFocus(ui::Dialog& page, const PageFields& fields, const std::function<void(bool)>& setLower) {
    for (int id : fields.keyboard) {
        const bool lower = std::find(fields.lower.begin(), fields.lower.end(), id) != fields.lower.end();
        // The callback and the flag are captured by value, because the handler runs long after
        // this call has returned.
        ShowInputPanelOnFocus(page, id, [setLower, lower] { setLower(lower); });
    }
    if (fields.combo != 0)
        ShowInputPanelOnFocus(page, fields.combo, [setLower] { setLower(false); });
}

bool PageFieldInput(ui::Dialog& page, const PageFields& fields, const ui::InputEvent& event, bool& keyboardOpen) {
    if (keyboardOpen)
        return true;
    if (event.kind != ui::InputEvent::StylusDown)
        return false;
    if (auto* combo = fields.combo != 0 ? page.ItemAs<ui::ComboBox>(fields.combo) : nullptr) {
        // A non-zero result means the tap was used; zero lets the search go on to the edit boxes.
        if (OpenKeyboardOnTap(event, *combo, keyboardOpen) != 0) {
            combo->SetFocus();
            return true;
        }
    }
    for (int id : fields.keyboard) {
        auto* edit = page.ItemAs<ui::Edit>(id);
        if (edit != nullptr && OpenKeyboardOnTap(event, *edit, keyboardOpen) != 0) {
            edit->SetFocus();
            return true;
        }
    }
    return false;
}

} // namespace coordsys
