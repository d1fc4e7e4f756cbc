// Inside the window layer only: the Qt widgets behind the handles, and the glue that turns Qt events
// and signals into the handlers and notifications of our windows.
#pragma once

#include "platform/gdi/qt_bridge.h"
#include "platform/ui/control.h"
#include "platform/ui/window.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>

namespace ui::detail {

inline QString Q(const std::wstring& s) {
    return gdi::detail::ToQString(s);
}
inline std::wstring W(const QString& s) {
    return s.toStdWString();
}
// Dialog-template text with the platform's mnemonic marks ("&Add", "&&") as a label shows it.
QString StripMnemonic(const QString& text);
// Widens a label, check box, radio button or push button whose one-line text does not fit it.
void FitWidthToText(QWidget* w);

struct WindowImpl {
    explicit WindowImpl(Window* owner) : self(owner) {}
    ~WindowImpl();

    Window* self;
    QPointer<QWidget> widget;
    bool ownsWidget = false;
    int id = 0;
    std::map<int, QPointer<QTimer>> timers;
    // Press-and-hold tracking.
    QPointer<QTimer> holdTimer;
    Point downPoint;

    // Makes `w` this window's widget: events and signals of `w` (and of `extra`, its inner parts)
    // reach this window from now on.
    void Bind(QWidget* w, bool owns);
    void BindPart(QWidget* part);
    void Unbind();

    static Window* OwnerOf(const QObject* object);
    // The nearest window above `w` (its parent window).
    static Window* ParentOf(QWidget* w);
    // Sends a notification of the control owning `w`.
    static void Notify(QWidget* w, Notify code, int row = -1, int column = -1);
    static bool Reflect(Window* control, const NotifyInfo& info) { return control->OnReflectedNotify(info); }
};

// The widget of a custom-painted window: paints through Window::OnPaint into a buffer.
class PaintWidget : public QWidget {
public:
    explicit PaintWidget(QWidget* parent);
    // The picture as it is now, sized to the widget, for drawing outside painting.
    gdi::Bitmap& Buffer();
    // Shows the buffer at once as it is; later paints show it too until the next Invalidate.
    void ShowBuffer();
    void Invalidated() { direct_ = false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    gdi::Bitmap buffer_;
    bool direct_ = false;
};

// The widget of a dialog, page or frame: Enter, Escape and the close box reach the owner.
class HostWidget : public QWidget {
public:
    explicit HostWidget(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Makes the widget of a control kind from its template (rect in pixels already applied by caller).
QWidget* CreateControlWidget(const ControlTemplate& t, QWidget* parent, int fontHeight);
// The default handle object of a control kind.
std::unique_ptr<Control> MakeControl(ControlKind kind);
// Qt key to virtual key, 0 when it has none.
int VirtualKeyOf(int qtKey);
QWidget* WidgetOf(const Window* w);
// The text of a widget as GetWindowText gives it (label, button, edit, combo box, title).
QString WidgetText(const QWidget* w);
void SetWidgetText(QWidget* w, const QString& text);
int DefaultFontHeight();
// Installs the widget style once: Fusion with check and radio marks sized for the screen's density.
void EnsureStyle();
// The program's screen in global coordinates: the main window when it is shown, else the
// handheld's screen at the origin.
QRect ProgramScreen();

} // namespace ui::detail
