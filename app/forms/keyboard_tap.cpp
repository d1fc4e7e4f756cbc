/*
 * Decides whether a stylus press on a form's box opens the large keyboard, runs it modally and
 * copies the text back on OK. The variants share one test and one runner and differ in how they
 * pick the keyboard. The caller owns the open flag and passes the same one on each call. Focus
 * handlers cover the other case, when the setting is off.
 */
#include "app/forms/keyboard_tap.h"

#include "app/forms/geo_edit.h"
#include "app/forms/input_panel_switch.h"
#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"

#include <memory>

namespace {

// Runs `keyboard` with the open flag set meanwhile; IdOk or IdCancel.
int RunKeyboard(CKeyboardDlg& keyboard, bool& keyboardOpen) {
    // The modal keyboard handles input while the caller is still waiting, so the flag must be set
    // before DoModal and cleared after it.
    keyboardOpen = true;
    // Any result other than OK counts as cancel.
    const int result = keyboard.DoModal() == ui::IdOk ? ui::IdOk : ui::IdCancel;
    keyboardOpen = false;
    return result;
}

bool OpensKeyboard(const ui::InputEvent& event, const ui::Control& control, bool keyboardOpen) {
    return event.kind == ui::InputEvent::StylusDown && event.target == &control && !keyboardOpen &&
           LargeKeyboardOn() && control.IsEnabled();
}

} // namespace

int OpenKeyboardOnTap(const ui::InputEvent& event, ui::Edit& edit, bool& keyboardOpen) {
    if (!OpensKeyboard(event, edit, keyboardOpen) || edit.IsReadOnly())
        return 0;
    std::unique_ptr<CKeyboardDlg> keyboard;
    auto* geo = dynamic_cast<CGeoEdit*>(&edit);
    // The edit's positive letter tells its axis: N for latitude, E for longitude. Any other edit
    // gets the plain text keyboard.
    if (geo && geo->PositiveLetter() == L'N')
        keyboard = std::make_unique<CLatKeyboardDlg>(edit.GetText(), true, edit.GetTopLevel());
    else if (geo && geo->PositiveLetter() == L'E')
        keyboard = std::make_unique<CLonKeyboardDlg>(edit.GetText(), true, edit.GetTopLevel());
    else
        keyboard = std::make_unique<CKeyboardDlg>(edit.GetText(), edit.GetTopLevel());
    const int result = RunKeyboard(*keyboard, keyboardOpen);
    if (result == ui::IdOk) {
        edit.SetText(keyboard->GetText());
        // Marked after SetText, so that replacing the text cannot clear the mark.
        edit.SetModify(true);
    }
    return result;
}

int OpenGeoKeyboardOnTap(const ui::InputEvent& event, ui::Edit& edit, int kind, bool geographic, bool& keyboardOpen) {
    if (!OpensKeyboard(event, edit, keyboardOpen) || edit.IsReadOnly())
        return 0;
    std::unique_ptr<CKeyboardDlg> keyboard;
    // Every kind other than Latitude opens the longitude keyboard.
    if (kind == CGeoEdit::Latitude)
        keyboard = std::make_unique<CLatKeyboardDlg>(edit.GetText(), geographic, edit.GetTopLevel());
    else
        keyboard = std::make_unique<CLonKeyboardDlg>(edit.GetText(), geographic, edit.GetTopLevel());
    const int result = RunKeyboard(*keyboard, keyboardOpen);
    if (result == ui::IdOk) {
        edit.SetText(keyboard->GetText());
        edit.SetModify(true);
    }
    return result;
}

int OpenKeyboardOnTap(const ui::InputEvent& event, ui::ComboBox& combo, bool& keyboardOpen) {
    if (!OpensKeyboard(event, combo, keyboardOpen) || combo.IsDropDownList())
        return 0;
    const ui::Rect box = combo.GetWindowRect();
    // The button is taken as a square as wide as the box is high. In a box 120 by 20, a tap at x
    // 99 opens the keyboard and one at 100 is left to the button.
    if (event.point.x >= box.Width() - box.Height())
        return 0;
    CKeyboardDlg keyboard(combo.GetText(), combo.GetTopLevel());
    const int result = RunKeyboard(keyboard, keyboardOpen);
    if (result == ui::IdOk)
        combo.SetText(keyboard.GetText());
    return result;
}

void ShowInputPanelOnFocus(ui::Window& form, int editId, std::function<void()> onFocus) {
    // The setting is read at each notification, not when binding, so a change takes effect without
    // binding again.
    form.OnNotify(editId, ui::Notify::SetFocus, [onFocus = std::move(onFocus)] {
        if (onFocus)
            onFocus();
        if (!LargeKeyboardOn())
            ShowInputPanel(true);
    });
    form.OnNotify(editId, ui::Notify::KillFocus, [] {
        if (!LargeKeyboardOn())
            ShowInputPanel(false);
    });
}
