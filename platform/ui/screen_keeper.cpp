// Keeps the program's pop-ups (menus, submenus, message boxes, dialogs, combo lists) on its screen.
// Qt places them against the host's screen, which is not the handheld's: a menu opened from the
// soft-key bar would run past the window's bottom and its submenus past its right edge.
#include "platform/ui/screen.h"

#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/qt_private.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <algorithm>

namespace ui {

QRect detail::ProgramScreen() {
    if (Application* app = Application::Current())
        if (MainFrame* frame = app->GetMainWindow())
            if (QWidget* w = detail::WidgetOf(frame); w != nullptr && w->isVisible())
                return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    return QRect(0, 0, Screen().width, Screen().height);
}

namespace {

using detail::ProgramScreen;

// Moves (and if needed shrinks) a window so that its frame lies inside `area`: a dialog that does
// not fit where it was put is centred, as the device centres its dialogs; a menu is pushed just far
// enough in, so that it stays by the key or item that opened it.
void KeepInside(QWidget& window, const QRect& area) {
    QRect frame = window.frameGeometry();
    if (area.contains(frame))
        return;
    const QSize margins = frame.size() - window.geometry().size();
    if (frame.width() > area.width() || frame.height() > area.height()) {
        window.resize(std::min(frame.width(), area.width()) - margins.width(),
                      std::min(frame.height(), area.height()) - margins.height());
        frame = window.frameGeometry();
    }
    if (window.windowType() == Qt::Dialog) {
        // From the edges, not QRect::center(), which lies half a pixel up and left: a dialog the size
        // of the screen would start at -1.
        window.move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
        return;
    }
    window.move(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()),
                std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
}

bool IsKept(const QWidget& w) {
    const Qt::WindowType type = w.windowType();
    return w.isWindow() && (type == Qt::Popup || type == Qt::Dialog);
}

// Message boxes and file dialogs take their final size as they show, after the Show event: a box
// is checked when it shows, whenever it is resized while shown, and once more when its showing is
// over.
class ScreenKeeper : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || (type == QEvent::Resize && w->isVisible())) && IsKept(*w)) {
            KeepInside(*w, ProgramScreen());
            if (type == QEvent::Show) {
                QPointer<QWidget> later(w);
                QMetaObject::invokeMethod(
                    this,
                    [later] {
                        if (later && later->isVisible())
                            KeepInside(*later, ProgramScreen());
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

} // namespace

void KeepPopupsOnProgramScreen() {
    static QPointer<ScreenKeeper> keeper;
    QCoreApplication* app = QCoreApplication::instance();
    if (keeper || app == nullptr)
        return;
    keeper = new ScreenKeeper;
    keeper->setParent(app);
    app->installEventFilter(keeper);
}

} // namespace ui
