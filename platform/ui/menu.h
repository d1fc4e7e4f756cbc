// Pop-up menus and the soft-key bar. A menu is built from a menu resource; before a pop-up opens,
// each item's command goes through the owner's update route (enable, check, rename), and a command
// without any handler on the route is shown disabled. The soft-key bar at the bottom of a frame or
// dialog holds the left and right soft keys: from a menu resource, its first top-level entry is the
// left key and its second the right key; a key that is a pop-up opens its menu, any other sends its
// command to the owner.
#pragma once

#include "platform/ui/command.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <functional>
#include <memory>

namespace ui {

enum class SoftKey { Left = 0, Right = 1 };

class SoftKeyBar : public Window {
public:
    explicit SoftKeyBar(CommandTarget& owner);
    ~SoftKeyBar() override;

    // Makes the bar's window at the bottom of `parent`.
    bool Create(Window* parent, const Rect& rect);
    // Takes both keys from menu `menuId`; false when the menu does not exist.
    bool SetMenu(int menuId);
    bool SetMenu(const MenuResource& menu);
    void SetKey(SoftKey key, int commandId, const std::wstring& text);
    // The key's text, command id (0 for a pop-up), enabled state and pop-up items.
    std::wstring KeyText(SoftKey key) const;
    int KeyCommand(SoftKey key) const;
    bool KeyEnabled(SoftKey key) const;
    const MenuItem* KeyMenu(SoftKey key) const;
    // Runs the update handlers of both keys now (the framework does it when the program is idle).
    void UpdateState();
    // A press of the key: its command, or its pop-up menu.
    void Press(SoftKey key);
    // Chooses item `commandId` of the key's pop-up as the user does (after the update handlers);
    // false when it is not there or disabled.
    bool ChooseFromMenu(SoftKey key, int commandId);

    struct Keys;

private:
    CommandTarget& owner_;
    std::unique_ptr<Keys> keys_;
};

// The state of one menu item after the owner's update handlers ran.
struct MenuItemState {
    bool enabled = false;
    int checked = 0;
    std::wstring text;
};
MenuItemState QueryMenuItem(CommandTarget& owner, const MenuItem& item);
// Height of the soft-key bar: 26 pixels at 96 dpi, scaled with the density.
int SoftKeyBarHeight();

// Shows `popup` at screen point `at` (a menu of a soft key or a context menu) and sends the chosen
// command to `owner`; returns the command id, 0 when nothing was chosen. Under a modal hook (tests)
// the menu hook answers instead.
int TrackPopupMenu(CommandTarget& owner, const MenuItem& popup, Point at, Window* parent = nullptr);

} // namespace ui
