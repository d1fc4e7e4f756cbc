// Push buttons, check boxes (two- or three-state), radio buttons and group boxes. Click() acts as a
// tap: an enabled button notifies Clicked; an automatic check box toggles first; an automatic radio
// button checks itself and clears the other radio buttons of its group (the controls from the one
// with GROUP up to the next GROUP, in template order).
#pragma once

#include "platform/ui/control.h"

namespace ui {

class Button : public Control {
public:
    Button() : Control(ControlKind::Button) {}
    // A tap on the button; nothing when it is disabled or hidden.
    void Click();
    void SetBitmap(const gdi::Bitmap& bitmap);

protected:
    explicit Button(ControlKind kind) : Control(kind) {}
};

class CheckBox : public Button {
public:
    CheckBox() : Button(ControlKind::CheckBox) {}
    int GetCheck() const; // 0 clear, 1 checked, 2 indeterminate
    void SetCheck(int state);
};

class RadioButton : public Button {
public:
    RadioButton() : Button(ControlKind::RadioButton) {}
    int GetCheck() const;
    void SetCheck(int state);
};

class GroupBox : public Control {
public:
    GroupBox() : Control(ControlKind::GroupBox) {}
};

} // namespace ui
