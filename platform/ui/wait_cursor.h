// The wait cursor for the length of a scope (the framework's BeginWaitCursor/EndWaitCursor).
#pragma once

namespace ui {

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // True while any wait cursor is shown.
    static bool IsShown();
};

} // namespace ui
