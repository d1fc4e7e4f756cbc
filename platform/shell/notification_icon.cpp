/*
 * Keeps the registration of one icon (id, callback, added flag) apart from the Qt tray object that
 * shows it. Add fills the registration first and creates the tray object only where the desktop
 * offers a tray; a click there goes through Tap, which calls the callback. Delete ends both, and
 * the destructor runs it.
 */
#include "platform/shell/notification_icon.h"

#include "platform/gdi/qt_bridge.h"

#include <QPixmap>
#include <QSystemTrayIcon>

namespace shell {

struct NotificationIcon::State {
    bool added = false;
    int id = 0;
    Callback callback;
    std::unique_ptr<QSystemTrayIcon> tray;
};

NotificationIcon::NotificationIcon() : state_(std::make_unique<State>()) {}

NotificationIcon::~NotificationIcon() {
    Delete();
}

bool NotificationIcon::Add(int iconId, const gdi::Bitmap& icon, const std::wstring& tip, Callback callback) {
    state_->added = true;
    state_->id = iconId;
    state_->callback = std::move(callback);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    state_->tray = std::make_unique<QSystemTrayIcon>();
    State* s = state_.get();
    // The tray object is also the connection's context, so the connection ends with it and the
    // captured this is not used after Delete.
    QObject::connect(s->tray.get(), &QSystemTrayIcon::activated, s->tray.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                             Tap();
                     });
    Modify(icon, tip);
    state_->tray->show();
    return true;
}

bool NotificationIcon::Modify(const gdi::Bitmap& icon, const std::wstring& tip) {
    if (!state_->added)
        return false;
    if (!state_->tray)
        return false;
    // A null bitmap keeps the current icon and changes only the tip.
    if (!icon.IsNull())
        state_->tray->setIcon(QIcon(QPixmap::fromImage(gdi::detail::ImageOf(icon))));
    state_->tray->setToolTip(gdi::detail::ToQString(tip));
    return true;
}

bool NotificationIcon::Delete() {
    if (!state_->added)
        return false;
    state_->tray.reset();
    // The id is not reset, so IconId still answers the last one after Delete.
    state_->added = false;
    state_->callback = nullptr;
    return true;
}

bool NotificationIcon::IsAdded() const {
    return state_->added;
}

int NotificationIcon::IconId() const {
    return state_->id;
}

void NotificationIcon::Tap() {
    if (state_->added && state_->callback) {
        // A copy runs, since the callback may call Delete, which clears the stored function.
        Callback cb = state_->callback;
        cb(state_->id, kMouseDown);
    }
}

} // namespace shell
