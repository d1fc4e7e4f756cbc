// Commands by numeric id, as the menus, soft keys and accelerators send them, and their update
// handlers, which enable, check and rename the menu items and soft keys before they are shown. A
// CommandTarget keeps its handlers in a table (the message map); a frame routes a command through
// the active view, the document, itself and the application, and the first target with a handler
// takes it.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace ui {

// What an update handler may change about a command's menu item or soft key.
class CommandState {
public:
    explicit CommandState(int id) : id_(id) {}
    int Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(int state = 1) { checked_ = state; }
    void SetText(const std::wstring& text) { text_ = text, textSet_ = true; }
    bool Enabled() const { return enabled_; }
    int Checked() const { return checked_; }
    bool TextSet() const { return textSet_; }
    const std::wstring& Text() const { return text_; }

private:
    int id_;
    bool enabled_ = true;
    int checked_ = 0;
    bool textSet_ = false;
    std::wstring text_;
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    void OnCommand(int id, std::function<void()> handler);
    void OnCommandRange(int first, int last, std::function<void(int)> handler);
    void OnUpdateCommand(int id, std::function<void(CommandState&)> handler);

    // Runs the handler of `id` along the route; false when no target has one.
    virtual bool RouteCommand(int id);
    // Asks the update handlers along the route; false when no target handles `id` at all (the item
    // is then shown disabled, as the framework does for commands without a handler).
    virtual bool RouteUpdate(CommandState& state);

    // This target's own table only.
    bool HandleOwnCommand(int id);
    bool HandleOwnUpdate(CommandState& state);
    bool HasOwnCommand(int id) const;

private:
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<void(CommandState&)>> updates_;
    struct Range {
        int first;
        int last;
        std::function<void(int)> handler;
    };
    std::map<int, Range> ranges_;
};

// Queues command `id` to `target` (a posted WM_COMMAND): it runs after the current event.
void PostCommand(CommandTarget& target, int id);

} // namespace ui
