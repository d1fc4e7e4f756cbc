// The notification (tray) icon of the main window. A tap on the icon reaches the callback with the
// icon id and the mouse message (0x0201 for a stylus down), as the platform's callback message
// carried them. On a desktop without a notification area the icon is registered but not shown
// (Add answers false); the callback is still reachable through Tap.
#pragma once

#include "platform/gdi/bitmap.h"

#include <functional>
#include <memory>
#include <string>

namespace shell {

constexpr int kMouseDown = 0x0201; // WM_LBUTTONDOWN

class NotificationIcon {
public:
    using Callback = std::function<void(int iconId, int mouseMessage)>;

    NotificationIcon();
    ~NotificationIcon();
    NotificationIcon(const NotificationIcon&) = delete;
    NotificationIcon& operator=(const NotificationIcon&) = delete;

    // Registers the icon; true when the desktop shows it.
    bool Add(int iconId, const gdi::Bitmap& icon, const std::wstring& tip, Callback callback);
    bool Modify(const gdi::Bitmap& icon, const std::wstring& tip);
    // Removes the icon; false when none was added.
    bool Delete();
    bool IsAdded() const;
    int IconId() const;
    // A tap on the icon, as the user gives it.
    void Tap();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace shell
