/*
 * Holds the small text and input helpers the link pages share: cutting, port parsing, checking
 * texts before they go into receiver commands, and combo box handling.
 */
#include "app/config/links/link_text.h"

#include "app/forms/keyboard_dlg.h"
#include "app/forms/keyboard_setting.h"
#include "app/receiver/zeb_command_text.h"
#include "platform/ui/message_box.h"

#include <cwctype>

namespace link_text {

std::wstring Cut(const std::wstring& text, std::size_t maxChars) {
    return text.substr(0, maxChars);
}

// Returns 0 for anything that is not a port: "8080" gives 8080, while "80a" and "70000" give 0.
// The limit of five characters keeps the sum at 99999 or less, so it cannot overflow.
int PortValue(const std::wstring& text) {
    if (text.empty() || text.size() > 5)
        return 0;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return 0;
        value = value * 10 + (c - L'0');
    }
    return value <= 65535 ? value : 0;
}

bool CheckCommandTexts(std::initializer_list<CommandText> texts) {
    for (const CommandText& t : texts) {
        std::string field;
        std::wstring reason;
        // The first text refused shows its reason and ends the check; the built field itself is
        // not used.
        if (!zeb::CommandField(*t.value, t.maxBytes, t.label, field, reason)) {
            ui::MessageBox(reason, ui::MbOk | ui::MbIconWarning);
            return false;
        }
    }
    return true;
}

int OpenKeyboardOnComboTap(const ui::InputEvent& event, ui::ComboBox& box, bool& keyboardOpen) {
    if (event.kind != ui::InputEvent::StylusDown || event.target != &box || keyboardOpen || !LargeKeyboardOn() ||
        box.IsDropDownList() || !box.IsEnabled())
        return 0;
    // Set before DoModal, so the caller's input filter can see that a keyboard is open while the
    // modal loop runs.
    keyboardOpen = true;
    CKeyboardDlg keyboard(box.GetText(), box.GetTopLevel());
    const int result = keyboard.DoModal() == ui::IdOk ? ui::IdOk : ui::IdCancel;
    keyboardOpen = false;
    if (result == ui::IdOk)
        box.SetText(keyboard.GetText());
    return result;
}

void AddUniqueString(ui::ComboBox& box, const std::wstring& text) {
    if (!text.empty() && box.FindStringExact(-1, text) < 0)
        box.AddString(text);
}

} // namespace link_text
