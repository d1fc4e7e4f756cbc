/*
 * Turns virtual key codes and client points into Qt key and left-button mouse events and hands
 * them to the target's widget with sendEvent, so a Simulate call returns after the event has been
 * handled. The Post functions queue a closure on the target window instead, and a shared count of
 * live tokens tells whether such input is still undelivered. The idle step uses neither path: it
 * runs the main window's command update directly.
 */
#include "platform/ui/input_simulation.h"

#include "platform/ui/qt_private.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {

namespace {

// Digits, letters and function keys are mapped by offset, which relies on both code sets being
// contiguous there: VkA + 2 gives Qt::Key_C. A code outside the table is still sent, as
// Key_unknown.
int QtKeyOf(int vk) {
    if (vk >= Vk0 && vk <= Vk0 + 9)
        return Qt::Key_0 + (vk - Vk0);
    if (vk >= VkA && vk <= VkA + 25)
        return Qt::Key_A + (vk - VkA);
    if (vk >= VkF1 && vk <= VkF24)
        return Qt::Key_F1 + (vk - VkF1);
    switch (vk) {
    case VkBack:
        return Qt::Key_Backspace;
    case VkTab:
        return Qt::Key_Tab;
    case VkReturn:
        return Qt::Key_Return;
    case VkShift:
        return Qt::Key_Shift;
    case VkControl:
        return Qt::Key_Control;
    case VkMenu:
        return Qt::Key_Alt;
    case VkEscape:
        return Qt::Key_Escape;
    case VkSpace:
        return Qt::Key_Space;
    case VkPrior:
        return Qt::Key_PageUp;
    case VkNext:
        return Qt::Key_PageDown;
    case VkEnd:
        return Qt::Key_End;
    case VkHome:
        return Qt::Key_Home;
    case VkLeft:
        return Qt::Key_Left;
    case VkUp:
        return Qt::Key_Up;
    case VkRight:
        return Qt::Key_Right;
    case VkDown:
        return Qt::Key_Down;
    case VkDelete:
        return Qt::Key_Delete;
    default:
        return Qt::Key_unknown;
    }
}

void SendKey(Window& target, QEvent::Type type, int vk, wchar_t ch, bool repeat) {
    QWidget* w = detail::WidgetOf(&target);
    if (!w)
        return;
    QString text = ch ? QString(QChar(static_cast<char16_t>(ch))) : QString();
    QKeyEvent event(type, QtKeyOf(vk), Qt::NoModifier, text, repeat);
    QCoreApplication::sendEvent(w, &event);
}

void SendMouse(Window& target, QEvent::Type type, Point p) {
    QWidget* top = detail::WidgetOf(&target);
    if (!top)
        return;
    // As real input, the event goes to the innermost widget under the point.
    QWidget* w = top->childAt(p.x, p.y);
    // childAt gives null where no child lies under the point, and then the window's own widget
    // takes the event.
    if (!w)
        w = top;
    // Qt expects the position in the receiver's coordinates: for a child at (10, 20), the point
    // (15, 25) becomes (5, 5).
    QPointF local = w->mapFrom(top, QPointF(p.x, p.y));
    // Follows Qt's convention: a release no longer lists its button as held, and a move has a held
    // button but none that caused it.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

void SimulateKey(Window& target, int vk, wchar_t ch) {
    SendKey(target, QEvent::KeyPress, vk, ch, false);
    SendKey(target, QEvent::KeyRelease, vk, ch, false);
}
void SimulateKeyDown(Window& target, int vk, bool repeat) {
    SendKey(target, QEvent::KeyPress, vk, 0, repeat);
}
void SimulateKeyUp(Window& target, int vk) {
    SendKey(target, QEvent::KeyRelease, vk, 0, false);
}
void SimulateStylusDown(Window& target, Point p) {
    SendMouse(target, QEvent::MouseButtonPress, p);
}
void SimulateStylusMove(Window& target, Point p) {
    SendMouse(target, QEvent::MouseMove, p);
}
void SimulateStylusUp(Window& target, Point p) {
    SendMouse(target, QEvent::MouseButtonRelease, p);
}

void SimulateTap(Window& target, Point p) {
    SimulateStylusDown(target, p);
    SimulateStylusUp(target, p);
}

// Qt delivers the second press of a double click as MouseButtonDblClick, so the sequence is press,
// release, double click, release.
void SimulateDoubleTap(Window& target, Point p) {
    SimulateTap(target, p);
    SendMouse(target, QEvent::MouseButtonDblClick, p);
    SimulateStylusUp(target, p);
}

void SimulatePressAndHold(Window& target, Point p) {
    SimulateStylusDown(target, p);
    ProcessEvents(600);
    SimulateStylusUp(target, p);
}

} // namespace ui

#include "platform/ui/application.h"

#include <atomic>
#include <memory>

namespace ui {

namespace {

std::atomic<int> waitingInput{0};

// Counts one queued input from posting until it is delivered or dropped with its window.
struct WaitingToken {
    WaitingToken() { ++waitingInput; }
    ~WaitingToken() { --waitingInput; }
    // A copy would lower the count on destruction without having raised it.
    WaitingToken(const WaitingToken&) = delete;
    WaitingToken& operator=(const WaitingToken&) = delete;
};

} // namespace

void PostStylusDown(Window& target, Point p) {
    // Shared, so that copies of the closure still count as one input.
    auto token = std::make_shared<WaitingToken>();
    Window* w = &target;
    target.Post([token, w, p]() mutable {
        // Given up before delivery, so a handler that asks IsInputWaiting does not see the very
        // input it is handling.
        token.reset();
        SimulateStylusDown(*w, p);
    });
}

void PostKeyDown(Window& target, int vk) {
    auto token = std::make_shared<WaitingToken>();
    Window* w = &target;
    target.Post([token, w, vk]() mutable {
        token.reset();
        SimulateKeyDown(*w, vk);
    });
}

bool IsInputWaiting() {
    // Counts just what the two Post functions queued; events in Qt's own queue do not show here.
    return waitingInput.load() > 0;
}

void RunIdleStep() {
    if (Application* app = Application::Current())
        if (MainFrame* frame = app->GetMainWindow())
            frame->UpdateCommandUI();
}

} // namespace ui
