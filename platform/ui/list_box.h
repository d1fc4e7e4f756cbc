// List boxes, single or MULTISEL selection, SORT as for combo boxes; the same finding rules.
#pragma once

#include "platform/ui/control.h"

#include <cstdint>

namespace ui {

class ListBox : public Control {
public:
    ListBox() : Control(ControlKind::ListBox) {}

    int AddString(const std::wstring& text);
    int InsertString(int index, const std::wstring& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    std::wstring GetText(int index) const;
    int FindString(int startAfter, const std::wstring& text) const;
    int FindStringExact(int startAfter, const std::wstring& text) const;
    int SelectString(int startAfter, const std::wstring& text);
    bool SetItemData(int index, std::intptr_t data);
    std::intptr_t GetItemData(int index) const;
    // Multiple selection.
    bool SetSel(int index, bool select = true);
    bool GetSel(int index) const;
    int GetSelCount() const;
    int GetTopIndex() const;
    void SetTopIndex(int index);
    // A user's tap on an entry: selects it and notifies SelChange.
    void PickByUser(int index);
};

} // namespace ui
