// Edit boxes, single line or MULTILINE: text limit (0 = the platform's maximum), read-only,
// password, digits only (NUMBER), upper or lower case, the modify flag, the selection. SetText sets
// the text as the program does (Change is notified, the modify flag cleared); TypeText enters text as
// the user does: at the selection, within the limit and the character rules, setting the modify flag.
#pragma once

#include "platform/ui/control.h"

namespace ui {

class Edit : public Control {
public:
    Edit() : Control(ControlKind::Edit) {}

    void SetLimitText(int maxChars);
    int GetLimitText() const;
    void SetReadOnly(bool on = true);
    bool IsReadOnly() const;
    void SetPassword(bool on = true);
    void SetDigitsOnly(bool on = true);
    bool IsDigitsOnly() const;
    bool GetModify() const;
    void SetModify(bool on = true);
    // Selection from `start` up to `end` (characters); end -1 selects to the end.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const std::wstring& text);
    // Enters text as typed: characters the rules refuse are dropped, the limit stops the rest.
    void TypeText(const std::wstring& text);
    int GetLineCount() const;
};

} // namespace ui
