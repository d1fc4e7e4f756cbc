#include "platform/shell/setting_change.h"

#include "platform/shell/broadcast.h"
#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QTimer>

namespace shell {

void BroadcastSettingChange(int flag, const std::wstring& section) {
    // The other processes on the device root (WM_WININICHANGE, wParam = flag, lParam 0).
    PostBroadcast(kWmWinIniChange, flag, 0);
    // Posted, as the platform's PostMessage to all top-level windows: the windows see it from the
    // event loop, after the caller has returned (a home screen reloading its item library must not
    // unload the code that broadcast).
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QTimer::singleShot(0, app, [flag, section] { ui::BroadcastSettingChange(flag, section); });
        return;
    }
    ui::BroadcastSettingChange(flag, section);
}

} // namespace shell
