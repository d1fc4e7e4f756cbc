// The base of the controls. A control is placed by a dialog template (and then reached through
// Dialog::Item or attached to a member of the form with Dialog::Attach) or created by code with
// Create. Style words are those of the resource format (README.md); notifications go to the parent
// window (Window::OnNotify), the control's own OnReflectedNotify seeing them first.
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <set>
#include <string>

namespace ui {

class Control : public Window {
public:
    explicit Control(ControlKind kind);
    ControlKind Kind() const { return kind_; }

    // Creates the control as a child of `parent` at `rect` (pixels) with the given style words.
    bool Create(Window* parent, const Rect& rect, int id, const std::set<std::string>& flags = {},
                const std::wstring& text = {});
    bool HasFlag(const char* flag) const { return flags_.count(flag) != 0; }
    const std::set<std::string>& Flags() const { return flags_; }

    // Sends a notification to the parent as the control does on user input.
    bool SendNotify(Notify code, int row = -1, int column = -1);

    // Called once the control's window exists (created or attached): set-up of subclasses.
    virtual void OnAttached() {}

protected:
    friend class Dialog;
    friend struct detail::WindowImpl;
    ControlKind kind_;
    std::set<std::string> flags_;
};

} // namespace ui
