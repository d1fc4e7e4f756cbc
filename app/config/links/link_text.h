// Small helpers the link pages share: the cut and parsed values of their edits, the check of the
// texts that go into receiver commands, and the on-screen keyboard for a combo box's edit field.
#pragma once

#include "platform/ui/combo_box.h"
#include "platform/ui/window.h"

#include <cstddef>
#include <initializer_list>
#include <string>

namespace link_text {

// The first `maxChars` characters.
std::wstring Cut(const std::wstring& text, std::size_t maxChars);
// The decimal value of a port edit when it is a number from 0 to 65535, else 0.
int PortValue(const std::wstring& text);

// One text of a form that the owner puts into a comma-separated receiver command.
struct CommandText {
    const std::wstring* value;
    std::size_t maxBytes;
    const wchar_t* label; // "The password"...: the message names the field, never the value
};
// True when every text can go into a command field; otherwise shows why (once, for the first bad
// text) and returns false, so the page keeps the user.
bool CheckCommandTexts(std::initializer_list<CommandText> texts);

// The large-keyboard rule for a drop-down combo box: a tap on `box` with the setting on opens the
// keyboard with the box's text and is consumed; on OK the box takes the text. 0 when the tap is not
// taken (another event or control, the setting off, a keyboard already open); else IdOk or IdCancel.
int OpenKeyboardOnComboTap(const ui::InputEvent& event, ui::ComboBox& box, bool& keyboardOpen);

// Adds `text` to a sorted box unless it is empty or the box holds it already (letter case ignored).
void AddUniqueString(ui::ComboBox& box, const std::wstring& text);

} // namespace link_text
