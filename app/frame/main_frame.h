// The main frame: the soft-key bar with the main menu, the notification icon and its callback.
// The close box takes the Exit command's way, so the receiver is closed and the settings saved
// however the program is left.
#pragma once

#include "platform/shell/notification_icon.h"
#include "platform/ui/document.h"

class CMainFrame : public ui::MainFrame {
public:
    CMainFrame();
    ~CMainFrame() override;

    bool OnCreate() override;
    void OnClose() override;
    void OnDestroy() override;

    // Adds the notification icon (id TrayIconId); false when the desktop shows none.
    bool AddTrayIcon();
    // The icon's callback: a stylus down on the icon brings the window to the front.
    void OnTrayNotify(int iconId, int mouseMessage);
    shell::NotificationIcon& TrayIcon() { return trayIcon_; }

    // The Exit command's last step: closes the frame for good.
    void CloseForExit();

private:
    shell::NotificationIcon trayIcon_;
    bool exiting_ = false;
};
