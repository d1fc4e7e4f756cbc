// Combo boxes: DROPDOWN (an edit with a list) and DROPDOWNLIST (a list only), SORT keeping entries
// in alphabetical order without regard to case. Finding: FindString is a leading-text search without
// regard to case, FindStringExact a whole-text one; both start after `startAfter` (-1: from the top)
// and wrap; an empty text finds nothing. Notifications: SelChange and CloseUp when the user picks an
// entry, DropDown when the list opens, EditChange when the user types into the edit.
#pragma once

#include "platform/ui/control.h"

#include <cstdint>

namespace ui {

class ComboBox : public Control {
public:
    ComboBox() : Control(ControlKind::ComboBox) {}

    int AddString(const std::wstring& text);               // its index (sorted boxes insert in order)
    int InsertString(int index, const std::wstring& text); // -1 appends
    int DeleteString(int index);                           // the remaining count, or -1
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;    // -1 when none
    int SetCurSel(int index); // -1 clears; returns the index or -1
    std::wstring GetLBText(int index) const;
    int FindString(int startAfter, const std::wstring& text) const;
    int FindStringExact(int startAfter, const std::wstring& text) const;
    // Selects the first entry found by FindString; -1 leaves the selection as it was.
    int SelectString(int startAfter, const std::wstring& text);
    bool SetItemData(int index, std::intptr_t data);
    std::intptr_t GetItemData(int index) const; // -1 for a bad index
    bool IsDropDownList() const;
    void SetLimitText(int maxChars);
    // Height of one list entry in pixels, and the height of the opened list.
    int GetItemHeight() const;
    void SetDropDownHeight(int pixels);
    int GetDropDownHeight() const;
    void ShowDropDown(bool show = true);
    bool GetDroppedState() const;
    // A user's pick from the list: selects, then notifies SelChange and CloseUp.
    void PickByUser(int index);
    // Text typed into the edit of a drop-down box: notifies EditChange.
    void TypeByUser(const std::wstring& text);
};

} // namespace ui
