#include "app/forms/keyboard_tap.h"

#include "app/forms/geo_edit.h"
#include "app/forms/input_panel_switch.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"

#include <memory>

int OpenKeyboardOnTap(const ui::InputEvent& event, ui::Edit& edit, bool& keyboardOpen) {
    if (event.kind != ui::InputEvent::StylusDown || event.target != &edit || keyboardOpen || !LargeKeyboardOn() ||
        edit.IsReadOnly() || !edit.IsEnabled())
        return 0;
    keyboardOpen = true;
    std::unique_ptr<CKeyboardDlg> keyboard;
    auto* geo = dynamic_cast<CGeoEdit*>(&edit);
    if (geo && geo->PositiveLetter() == L'N')
        keyboard = std::make_unique<CLatKeyboardDlg>(edit.GetText(), true, edit.GetTopLevel());
    else if (geo && geo->PositiveLetter() == L'E')
        keyboard = std::make_unique<CLonKeyboardDlg>(edit.GetText(), true, edit.GetTopLevel());
    else
        keyboard = std::make_unique<CKeyboardDlg>(edit.GetText(), edit.GetTopLevel());
    const int result = keyboard->DoModal() == ui::IdOk ? ui::IdOk : ui::IdCancel;
    keyboardOpen = false;
    if (result == ui::IdOk) {
        edit.SetText(keyboard->GetText());
        edit.SetModify(true);
    }
    return result;
}

void ShowInputPanelOnFocus(ui::Window& form, int editId) {
    form.OnNotify(editId, ui::Notify::SetFocus, [] {
        if (!LargeKeyboardOn())
            ShowInputPanel(true);
    });
    form.OnNotify(editId, ui::Notify::KillFocus, [] {
        if (!LargeKeyboardOn())
            ShowInputPanel(false);
    });
}
