// The base of every window: frames, views, dialogs, pages and controls. A Window is a handle on one
// on-screen window; it receives input (keys, stylus down/move/up, double tap, press-and-hold), focus,
// size, paint, timer and setting-change events through virtual handlers, and notifications of its
// child controls through handlers bound by control id. Positions are pixels relative to the parent's
// client area. The window of a destroyed dialog goes away with it; the handle then reports
// IsCreated() false and its operations do nothing.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/types.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

namespace detail {
struct WindowImpl;
}

class Window;

// One input event on its way to a window, as pre-translation sees it.
struct InputEvent {
    enum Kind { KeyDown, KeyUp, Char, StylusDown, StylusMove, StylusUp, DoubleClick };
    Kind kind = KeyDown;
    Window* target = nullptr; // the window the event is for (a control, or the window itself)
    int key = 0;              // virtual key of KeyDown and KeyUp
    wchar_t ch = 0;           // character of Char
    Point point;              // stylus position in the target's client coordinates
};

class Window {
public:
    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    // Creates a plain child window (a custom-painted area: the view, a chart) with id `id`.
    bool Create(Window* parent, const Rect& rect, int id = 0);

    bool IsCreated() const;
    int GetId() const;
    Window* GetParent() const;
    Window* GetTopLevel();

    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    void Show(bool show = true);
    void Hide() { Show(false); }
    bool IsVisible() const;
    void Enable(bool enable = true);
    bool IsEnabled() const;
    void SetFocus();
    bool HasFocus() const;
    void Move(const Rect& rect);
    Rect GetWindowRect() const; // relative to the parent's client area
    Rect GetClientRect() const; // (0, 0, width, height)
    void SetFont(const gdi::Font& font);
    void Invalidate();
    void UpdateWindow(); // paints now when an update is pending
    // Brings a top-level window to the front and activates it.
    void SetForeground();
    // Puts a child on top of its siblings (z-order).
    void BringToTop();
    // Moves every child window by (dx, dy) within the client area (ScrollWindowEx with SW_SCROLLCHILDREN).
    void ScrollChildren(int dx, int dy);

    // Timers: OnTimer(id) every `milliseconds` on the UI thread until KillTimer.
    bool SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    // Runs `fn` later on the UI thread, after the current event (a posted message); dropped when the
    // window is gone by then.
    void Post(std::function<void()> fn);

    // Handlers of child-control notifications, by control id (a message map's entries).
    void OnNotify(int controlId, Notify code, std::function<void()> handler);
    void OnNotifyInfo(int controlId, Notify code, std::function<void(const NotifyInfo&)> handler);
    // Delivers a notification as a child would send it; true when a handler took it.
    virtual bool HandleNotify(const NotifyInfo& info);

    // The window's current look, as the screen shows it.
    gdi::Bitmap Grab() const;
    bool GrabToPng(const std::string& hostPath) const;

    // Sees every input event for this window and its descendants before the target does, from the
    // target up to the top-level window (the platform's PreTranslateMessage walk); true eats it.
    virtual bool PreTranslateInput(const InputEvent& event);

    // Input handlers: return true when handled, so the control does not see the event.
    virtual bool OnKeyDown(int vk, bool repeat);
    virtual bool OnKeyUp(int vk);
    virtual bool OnChar(wchar_t ch);
    virtual bool OnStylusDown(Point p);
    virtual bool OnStylusMove(Point p);
    virtual bool OnStylusUp(Point p);
    virtual bool OnDoubleClick(Point p);
    // The stylus held still for half a second after going down.
    virtual bool OnPressAndHold(Point p);

    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnSize(int width, int height);
    // Custom-painted windows (Create above) paint their client area here.
    virtual void OnPaint(gdi::DeviceContext& dc);
    virtual void OnTimer(int id);
    // A setting-change broadcast (the platform's WM_SETTINGCHANGE): flag and section text.
    virtual void OnSettingChange(int flag, const std::wstring& section);
    virtual void OnDestroy() {}
    // The close box of a top-level window.
    virtual void OnClose() {}
    // A scroll bar child (or a track bar) reports a user action: ScrollCode and the thumb position.
    virtual void OnScroll(Window* bar, int code, int pos);

    detail::WindowImpl* Impl() const { return impl_.get(); }

protected:
    // Reflected notifications: a control sees its own notification first; true keeps it from the parent.
    virtual bool OnReflectedNotify(const NotifyInfo& info);
    friend struct detail::WindowImpl;

private:
    std::unique_ptr<detail::WindowImpl> impl_;
    std::map<std::pair<int, Notify>, std::function<void(const NotifyInfo&)>> notifyHandlers_;
};

// Sends a setting-change broadcast to every window of the program.
void BroadcastSettingChange(int flag, const std::wstring& section);

// Processes pending events (posted calls, timers that are due, repaints): for tests and for the
// wait loops of the program.
void ProcessEvents(int milliseconds = 0);

} // namespace ui
