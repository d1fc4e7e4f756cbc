// Messages of the user range (WM_USER + n) sent synchronously between windows that do not know each
// other's classes (the home screen and the windows of its item libraries): a window that takes
// them derives from MessageTarget besides Window; SendUserMessage calls its handler at once and
// returns the answer, as the platform's SendMessage does, and answers 0 for any other window.
// A target also carries a window class name for look-ups by class.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <string>

namespace ui {

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual std::intptr_t OnUserMessage(int message, std::intptr_t wParam, std::intptr_t lParam) = 0;
    // The platform's window class name of the window (empty unless the class gives one).
    virtual std::wstring ClassName() const { return {}; }
};

inline std::intptr_t SendUserMessage(Window* window, int message, std::intptr_t wParam = 0, std::intptr_t lParam = 0) {
    auto* target = dynamic_cast<MessageTarget*>(window);
    return target ? target->OnUserMessage(message, wParam, lParam) : 0;
}

// The class name of a window; empty for a window that is no MessageTarget.
inline std::wstring WindowClassName(Window* window) {
    auto* target = dynamic_cast<MessageTarget*>(window);
    return target ? target->ClassName() : std::wstring();
}

} // namespace ui
