/*
 * Ties each Window to a Qt widget and turns Qt events into calls of its virtual handlers. Bind
 * stores the owner's address in a property of the widget and its inner parts and installs one
 * shared event filter; the filter, painting and notifications find the Window again through that
 * property, checked against the set of live windows. Input is offered to PreTranslateInput from
 * the owner up through its parents before the owner's own handler sees it. While no widget is
 * bound, methods that act on one do nothing or return an empty value.
 */
#include "platform/ui/qt_private.h"

#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QVariant>
#include <set>

namespace ui {

namespace detail {

namespace {

const char* kOwnerProperty = "veltraWindow";

// Window's constructor adds to this set and its destructor removes. As a function static it is
// ready at first use, even for a Window built during static initialization.
std::set<Window*>& AllWindows() {
    static std::set<Window*> windows;
    return windows;
}

// Turns Qt input events into the window's handlers.
class EventRouter : public QObject {
public:
    static EventRouter& Instance() {
        static EventRouter* router = new EventRouter;
        return *router;
    }

    // True stops the event here, false lets it go on to the Qt widget. Events of objects without a
    // live owner pass through untouched.
    bool eventFilter(QObject* object, QEvent* event) override {
        Window* owner = WindowImpl::OwnerOf(object);
        if (!owner || !owner->Impl()->widget)
            return false;
        QWidget* base = owner->Impl()->widget;
        auto* source = qobject_cast<QWidget*>(object);
        // Handlers get points in the bound widget's coordinates: a press at (5, 4) in an inner
        // part placed at (20, 3) is reported as (25, 7).
        auto toOwner = [&](const QPointF& p) {
            QPoint q = p.toPoint();
            if (source && source != base)
                q = source->mapTo(base, q);
            return Point{q.x(), q.y()};
        };
        // The first window that returns true ends the walk, and the owner's own handler is then
        // skipped.
        auto walk = [owner](const InputEvent& e) {
            for (Window* w = owner; w; w = w->GetParent())
                if (w->PreTranslateInput(e))
                    return true;
            return false;
        };
        InputEvent e;
        e.target = owner;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            int vk = VirtualKeyOf(k->key());
            e.kind = InputEvent::KeyDown;
            e.key = vk;
            // A key that is handled here yields no Char event. A key without a virtual code skips
            // this step but can still yield its character below.
            if (vk && (walk(e) || owner->OnKeyDown(vk, k->isAutoRepeat())))
                return true;
            if (!k->text().isEmpty() && k->text()[0].isPrint()) {
                e.kind = InputEvent::Char;
                e.ch = k->text().toStdWString()[0];
                if (walk(e) || owner->OnChar(e.ch))
                    return true;
            }
            return false;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            int vk = VirtualKeyOf(k->key());
            e.kind = InputEvent::KeyUp;
            e.key = vk;
            // Holding a key down gives repeated OnKeyDown calls but a single OnKeyUp, since the
            // releases Qt makes for auto-repeat are left out.
            return vk && !k->isAutoRepeat() && (walk(e) || owner->OnKeyUp(vk));
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() != Qt::LeftButton)
                return false;
            Point p = toOwner(m->position());
            e.kind = InputEvent::StylusDown;
            e.point = p;
            // A press taken here returns before the hold timer starts, so no press-and-hold
            // follows from it.
            if (walk(e))
                return true;
            WindowImpl* impl = owner->Impl();
            impl->downPoint = p;
            // Made at the first press and reused after that. As a child of the bound widget it is
            // deleted along with it.
            if (!impl->holdTimer) {
                impl->holdTimer = new QTimer(base);
                impl->holdTimer->setSingleShot(true);
                QObject::connect(impl->holdTimer, &QTimer::timeout, base,
                                 [impl] { impl->self->OnPressAndHold(impl->downPoint); });
            }
            impl->holdTimer->start(500);
            return owner->OnStylusDown(p);
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (!(m->buttons() & Qt::LeftButton))
                return false;
            Point p = toOwner(m->position());
            WindowImpl* impl = owner->Impl();
            // Small jitter keeps the hold alive: after a press at (100, 100) a move to (104, 100)
            // leaves the timer running, one to (105, 100) stops it until the next press.
            if (impl->holdTimer && (std::abs(p.x - impl->downPoint.x) > 4 || std::abs(p.y - impl->downPoint.y) > 4))
                impl->holdTimer->stop();
            e.kind = InputEvent::StylusMove;
            e.point = p;
            return walk(e) || owner->OnStylusMove(p);
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() != Qt::LeftButton)
                return false;
            if (owner->Impl()->holdTimer)
                owner->Impl()->holdTimer->stop();
            e.kind = InputEvent::StylusUp;
            e.point = toOwner(m->position());
            return walk(e) || owner->OnStylusUp(e.point);
        }
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() != Qt::LeftButton)
                return false;
            e.kind = InputEvent::DoubleClick;
            e.point = toOwner(m->position());
            return walk(e) || owner->OnDoubleClick(e.point);
        }
        case QEvent::FocusIn:
            // Focus events go on to the widget whatever the handler does. Only a Control tells its
            // parent, and focus moving between inner parts of a compound control is reported too.
            owner->OnSetFocus();
            if (dynamic_cast<Control*>(owner))
                WindowImpl::Notify(base, Notify::SetFocus);
            return false;
        case QEvent::FocusOut:
            owner->OnKillFocus();
            if (dynamic_cast<Control*>(owner))
                WindowImpl::Notify(base, Notify::KillFocus);
            return false;
        case QEvent::Resize:
            // Inner parts share the owner, so their own resizes must not be reported as the
            // window's size.
            if (object == base)
                owner->OnSize(base->width(), base->height());
            return false;
        default:
            return false;
        }
    }
};

} // namespace

// A single & is dropped and a doubled one becomes one: "&Save && Exit" gives "Save & Exit". A lone
// & at the end is dropped as well.
QString StripMnemonic(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

WindowImpl::~WindowImpl() {
    Unbind();
}

// Parts that already belong to a live Window keep that owner, so binding a container does not take
// over the controls inside it.
void WindowImpl::Bind(QWidget* w, bool owns) {
    widget = w;
    ownsWidget = owns;
    BindPart(w);
    // Inner parts of a compound control (the edit of a combo box, the arrows of a spin) belong to it.
    for (QWidget* part : w->findChildren<QWidget*>())
        if (!OwnerOf(part))
            BindPart(part);
}

void WindowImpl::BindPart(QWidget* part) {
    part->setProperty(kOwnerProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(self)));
    part->removeEventFilter(&EventRouter::Instance());
    part->installEventFilter(&EventRouter::Instance());
}

// Timers are deleted later rather than at once, since this may run inside one of their handlers.
// `widget` is cleared before the delete, so that events raised while the widget is torn down find
// nothing bound and the filter lets them pass.
void WindowImpl::Unbind() {
    for (auto& [id, t] : timers)
        if (t)
            t->deleteLater();
    timers.clear();
    if (!widget)
        return;
    QWidget* w = widget;
    widget = nullptr;
    auto clear = [this](QObject* o) {
        // Only marks with this window's address are cleared; child controls with a Window of their
        // own keep theirs. A mark left behind could later match a new Window created at the same
        // address.
        if (o->property(kOwnerProperty).value<quintptr>() == reinterpret_cast<quintptr>(self))
            o->setProperty(kOwnerProperty, QVariant::fromValue<quintptr>(0));
    };
    clear(w);
    for (QWidget* child : w->findChildren<QWidget*>())
        clear(child);
    // A widget that was only attached lives on without its owner mark.
    if (ownsWidget)
        delete w;
}

Window* WindowImpl::OwnerOf(const QObject* object) {
    if (!object)
        return nullptr;
    auto p = object->property(kOwnerProperty).value<quintptr>();
    auto* w = reinterpret_cast<Window*>(p);
    // The stored address is looked up in the live set before anyone uses it as a pointer, so a
    // mark that outlived its Window gives null.
    return w && AllWindows().count(w) ? w : nullptr;
}

// Skips plain Qt containers without an owner and outer parts of the same compound control, so the
// result is the nearest different Window.
Window* WindowImpl::ParentOf(QWidget* w) {
    Window* self = OwnerOf(w);
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        Window* o = OwnerOf(p);
        if (o && o != self)
            return o;
    }
    return nullptr;
}

// Anything not owned by a live Control is dropped silently.
void WindowImpl::Notify(QWidget* w, ui::Notify code, int row, int column) {
    if (auto* c = dynamic_cast<Control*>(OwnerOf(w)))
        c->SendNotify(code, row, column);
}

QWidget* WidgetOf(const Window* w) {
    return w ? w->Impl()->widget.data() : nullptr;
}

int DefaultFontHeight() {
    return FontHeightForPoints(8);
}

namespace {
// The device draws check and radio marks 13 pixels at 96 dpi, growing with the density.
class DensityStyle : public QProxyStyle {
public:
    DensityStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            // At 192 dpi the mark is 13 * 192 / 96 = 26 pixels.
            return gdi::MulDiv(13, ScreenDpiY(), 96);
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};
} // namespace

// Called before the application exists, this leaves `done` false so that a later call can still
// set the style. The application takes ownership of the style object.
void EnsureStyle() {
    static bool done = false;
    if (done || !qApp)
        return;
    done = true;
    QApplication::setStyle(new DensityStyle);
}

// Digits, letters and function keys run without gaps in both numberings, so an offset maps them: C
// is VkA + 2 = 0x43 and F4 is VkF1 + 3 = 0x73. Zero means the key has no code here.
int VirtualKeyOf(int k) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return Vk0 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return VkA + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return VkF1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return VkBack;
    case Qt::Key_Tab:
        return VkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VkReturn;
    case Qt::Key_Shift:
        return VkShift;
    case Qt::Key_Control:
        return VkControl;
    case Qt::Key_Alt:
        return VkMenu;
    case Qt::Key_Escape:
        return VkEscape;
    case Qt::Key_Space:
        return VkSpace;
    case Qt::Key_PageUp:
        return VkPrior;
    case Qt::Key_PageDown:
        return VkNext;
    case Qt::Key_End:
        return VkEnd;
    case Qt::Key_Home:
        return VkHome;
    case Qt::Key_Left:
        return VkLeft;
    case Qt::Key_Up:
        return VkUp;
    case Qt::Key_Right:
        return VkRight;
    case Qt::Key_Down:
        return VkDown;
    case Qt::Key_Delete:
        return VkDelete;
    default:
        return 0;
    }
}

// Painting covers the whole widget from the buffer, so Qt need not erase the background first.
// Strong focus lets both Tab and a tap give it the focus.
PaintWidget::PaintWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

// For drawing outside a paint event: take the buffer, draw, then call ShowBuffer. A new size gives
// a fresh, cleared bitmap and drops what was drawn. Sizes are kept at 1 or more, so an empty
// widget still has a bitmap.
gdi::Bitmap& PaintWidget::Buffer() {
    if (buffer_.Width() != std::max(1, width()) || buffer_.Height() != std::max(1, height())) {
        buffer_ = gdi::Bitmap(std::max(1, width()), std::max(1, height()));
        buffer_.Fill(gdi::GetSysColor(gdi::SysWindow));
        direct_ = false;
    }
    return buffer_;
}

void PaintWidget::ShowBuffer() {
    // Makes paintEvent copy the buffer as it stands; otherwise it would clear it and ask OnPaint
    // to draw again.
    direct_ = true;
    repaint();
}

void PaintWidget::paintEvent(QPaintEvent* event) {
    const bool sized = buffer_.Width() == width() && buffer_.Height() == height();
    // A buffer drawn directly is reused on later exposures, but one of the wrong size must be
    // drawn anew through OnPaint. OnPaint draws the full window even if only a part of it is
    // exposed.
    if (!direct_ || !sized) {
        direct_ = false;
        if (!sized)
            buffer_ = gdi::Bitmap(std::max(1, width()), std::max(1, height()));
        buffer_.Fill(gdi::GetSysColor(gdi::SysWindow));
        if (Window* owner = WindowImpl::OwnerOf(this)) {
            gdi::DeviceContext dc(buffer_, ScreenDpiY());
            owner->OnPaint(dc);
        }
    }
    // One rectangle of the exposed region at a time: clipped to the many rectangles the child
    // controls leave, Qt's raster engine blends the image span by span on its own thread pool; to
    // one rectangle it copies the rows here.
    QPainter p(this);
    const QImage& image = gdi::detail::ImageOf(buffer_);
    for (const QRect& rect : event->region()) {
        p.setClipRect(rect);
        p.drawImage(rect.topLeft(), image, rect);
    }
}

HostWidget::HostWidget(QWidget* parent) : QWidget(parent) {}

void HostWidget::keyPressEvent(QKeyEvent* event) {
    // Qt hands a key on to the parent widget when the focused child ignores it, so a child that
    // uses Enter or Escape itself keeps it from the dialog.
    auto* dialog = dynamic_cast<Dialog*>(WindowImpl::OwnerOf(this));
    // A page passes Enter and Escape on to its sheet.
    if (dialog && isWindow() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        dialog->PressEnter();
        return;
    }
    if (dialog && isWindow() && event->key() == Qt::Key_Escape) {
        dialog->PressEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HostWidget::closeEvent(QCloseEvent* event) {
    // Ignored first, because Qt would otherwise hide the widget by itself; what closing means is
    // left to OnClose.
    event->ignore();
    if (Window* w = WindowImpl::OwnerOf(this))
        w->OnClose();
}

void HostWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A dialog made smaller to fit the screen keeps its "ok" and soft keys in sight.
    if (auto* dialog = dynamic_cast<Dialog*>(WindowImpl::OwnerOf(this)))
        dialog->PlaceBars();
}

} // namespace detail

using detail::Q;
using detail::W;
using detail::WindowImpl;

Window::Window() : impl_(std::make_unique<WindowImpl>(this)) {
    detail::AllWindows().insert(this);
}

Window::~Window() {
    // Taken out of the live set before the widget goes, so that events raised during its deletion
    // no longer find this half-destroyed object.
    detail::AllWindows().erase(this);
    impl_.reset();
}

// The rectangle is in the parent's client coordinates, and a null parent makes a top-level window.
// The widget belongs to this Window and is deleted when it is unbound.
bool Window::Create(Window* parent, const Rect& rect, int id) {
    auto* w = new detail::PaintWidget(detail::WidgetOf(parent));
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    impl_->Bind(w, true);
    impl_->id = id;
    w->show();
    return true;
}

bool Window::IsCreated() const {
    return impl_->widget != nullptr;
}
int Window::GetId() const {
    return impl_->id;
}
Window* Window::GetParent() const {
    return impl_->widget ? WindowImpl::ParentOf(impl_->widget) : nullptr;
}

Window* Window::GetTopLevel() {
    Window* w = this;
    while (Window* p = w->GetParent())
        w = p;
    return w;
}

void Window::SetText(const std::wstring& text) {
    if (impl_->widget)
        detail::SetWidgetText(impl_->widget, Q(text));
}

std::wstring Window::GetText() const {
    return impl_->widget ? W(detail::WidgetText(impl_->widget)) : std::wstring();
}

void Window::Show(bool show) {
    if (impl_->widget)
        impl_->widget->setVisible(show);
}

bool Window::IsVisible() const {
    return impl_->widget && impl_->widget->isVisible();
}

void Window::Enable(bool enable) {
    if (impl_->widget)
        impl_->widget->setEnabled(enable);
}

bool Window::IsEnabled() const {
    return impl_->widget && impl_->widget->isEnabled();
}

void Window::SetFocus() {
    if (impl_->widget)
        impl_->widget->setFocus(Qt::OtherFocusReason);
}

bool Window::HasFocus() const {
    if (!impl_->widget)
        return false;
    // The focus within the window's own top-level window, active or not.
    QWidget* f = impl_->widget->window()->focusWidget();
    return f && (f == impl_->widget || impl_->widget->isAncestorOf(f));
}

void Window::Move(const Rect& rect) {
    QWidget* w = impl_->widget;
    if (!w)
        return;
    int height = rect.Height();
    // With a height of 120 and a box that wants 22, the box gets 22 and the opened list the
    // remaining 98.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A combo box's height includes its opened list; the box itself stays one line high.
        height = std::min(height, combo->sizeHint().height());
        if (auto* c = dynamic_cast<ComboBox*>(impl_->self))
            c->SetDropDownHeight(rect.Height() - height);
    }
    w->setGeometry(rect.left, rect.top, rect.Width(), height);
}

Rect Window::GetWindowRect() const {
    if (!impl_->widget)
        return {};
    // For a child these are coordinates within its parent widget, not on the screen. Right and
    // bottom lie just outside: x 10 and width 50 give right 60.
    QRect g = impl_->widget->geometry();
    return Rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

Rect Window::GetClientRect() const {
    if (!impl_->widget)
        return {};
    return Rect{0, 0, impl_->widget->width(), impl_->widget->height()};
}

void Window::SetFont(const gdi::Font& font) {
    if (impl_->widget)
        impl_->widget->setFont(gdi::detail::ToQFont(font, detail::DefaultFontHeight()));
}

void Window::Invalidate() {
    if (impl_->widget) {
        if (auto* paint = dynamic_cast<detail::PaintWidget*>(impl_->widget.data()))
            paint->Invalidated();
        // Only schedules a paint, and several calls before it are merged into one; UpdateWindow
        // paints at once.
        impl_->widget->update();
    }
}

void Window::UpdateWindow() {
    if (impl_->widget)
        impl_->widget->repaint();
}

void Window::SetForeground() {
    if (QWidget* w = impl_->widget) {
        QWidget* top = w->window();
        top->show();
        top->raise();
        top->activateWindow();
    }
}

void Window::BringToTop() {
    if (impl_->widget)
        impl_->widget->raise();
}

void Window::ScrollChildren(int dx, int dy) {
    // Qt moves the child widgets along with the pixels, so their geometry changes too.
    if (impl_->widget)
        impl_->widget->scroll(dx, dy);
}

bool Window::SetTimer(int id, int milliseconds) {
    if (!impl_->widget || milliseconds < 0)
        return false;
    // One timer per id: setting a running id again restarts it with the new interval. The pointer
    // turns null if the widget took the timer down with it, and a new one is then made.
    QPointer<QTimer>& t = impl_->timers[id];
    if (!t) {
        t = new QTimer(impl_->widget);
        QObject::connect(t, &QTimer::timeout, impl_->widget, [this, id] { OnTimer(id); });
    }
    t->start(milliseconds);
    return true;
}

void Window::KillTimer(int id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end())
        return;
    // Deleted later because OnTimer may kill the very timer that is calling it.
    if (it->second)
        it->second->deleteLater();
    impl_->timers.erase(it);
}

// Queues `fn` to run from the event loop after the current handler has returned. If the window had
// a widget and it is gone by then, the call is dropped; a window that had none yet posts to the
// application instead, and `hadWidget` tells these two cases apart.
void Window::Post(std::function<void()> fn) {
    QPointer<QWidget> guard = impl_->widget;
    QObject* context = guard ? static_cast<QObject*>(guard.data()) : static_cast<QObject*>(qApp);
    QMetaObject::invokeMethod(
        context,
        [guard, fn = std::move(fn), hadWidget = bool(guard)] {
            if (hadWidget && !guard)
                return;
            fn();
        },
        Qt::QueuedConnection);
}

// A second handler for the same control and code replaces the first, whichever of the two forms
// registered it.
void Window::OnNotify(int controlId, Notify code, std::function<void()> handler) {
    notifyHandlers_[{controlId, code}] = [h = std::move(handler)](const NotifyInfo&) { h(); };
}

void Window::OnNotifyInfo(int controlId, Notify code, std::function<void(const NotifyInfo&)> handler) {
    notifyHandlers_[{controlId, code}] = std::move(handler);
}

bool Window::HandleNotify(const NotifyInfo& info) {
    auto it = notifyHandlers_.find({info.id, info.code});
    if (it == notifyHandlers_.end())
        return false;
    auto handler = it->second; // the handler may rebind itself
    handler(info);
    return true;
}

bool Window::OnReflectedNotify(const NotifyInfo&) {
    return false;
}

gdi::Bitmap Window::Grab() const {
    if (!impl_->widget)
        return {};
    QWidget* w = impl_->widget;
    // A widget that has not been shown may lack its final style and font; polishing applies them
    // before it is rendered.
    if (!w->testAttribute(Qt::WA_WState_Created) || !w->isVisible())
        w->ensurePolished();
    return gdi::detail::FromQImage(w->grab().toImage());
}

bool Window::GrabToPng(const std::string& hostPath) const {
    return Grab().SavePng(hostPath);
}

bool Window::PreTranslateInput(const InputEvent&) {
    return false;
}

// False from these defaults passes the event on to the Qt widget, so a window that overrides none
// of them behaves as its widget does.
bool Window::OnKeyDown(int, bool) {
    return false;
}
bool Window::OnKeyUp(int) {
    return false;
}
bool Window::OnChar(wchar_t) {
    return false;
}
bool Window::OnStylusDown(Point) {
    return false;
}
bool Window::OnStylusMove(Point) {
    return false;
}
bool Window::OnStylusUp(Point) {
    return false;
}
bool Window::OnDoubleClick(Point) {
    return false;
}
bool Window::OnPressAndHold(Point) {
    return false;
}
void Window::OnSize(int, int) {}
void Window::OnPaint(gdi::DeviceContext&) {}
void Window::OnTimer(int) {}
void Window::OnSettingChange(int, const std::wstring&) {}
void Window::OnScroll(Window*, int, int) {}

void BroadcastSettingChange(int flag, const std::wstring& section) {
    // Works on a copy because a handler may create or destroy windows. Each one is looked up again
    // before its call, so those destroyed meanwhile are skipped, and new ones are not told.
    std::vector<Window*> windows(detail::AllWindows().begin(), detail::AllWindows().end());
    for (Window* w : windows)
        if (detail::AllWindows().count(w) && w->IsCreated())
            w->OnSettingChange(flag, section);
}

// Zero handles only what is pending. A positive time keeps the event loop running that long, so
// timers can fire, and the last pass takes up what was posted near its end.
void ProcessEvents(int milliseconds) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (milliseconds > 0) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace ui
