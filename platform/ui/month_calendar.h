// Month calendars and tab controls.
#pragma once

#include "platform/ui/control.h"

namespace ui {

class MonthCalendar : public Control {
public:
    MonthCalendar() : Control(ControlKind::MonthCalendar) {}
    bool SetCurSel(const Date& date); // false for an invalid date or one outside the range
    Date GetCurSel() const;
    void SetRange(const Date& min, const Date& max);
    // A user's pick of a day: selects it and notifies SelChange.
    void PickByUser(const Date& date);
};

class TabControl : public Control {
public:
    TabControl() : Control(ControlKind::Tab) {}
    int InsertItem(int index, const std::wstring& text);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const;
    std::wstring GetItemText(int index) const;
    int GetCurSel() const;
    int SetCurSel(int index); // the previous selection
    // A user's tap on a tab: notifies SelChange.
    void PickByUser(int index);
};

} // namespace ui
