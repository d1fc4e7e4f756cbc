// MessageBeep: the system sounds by MB_ICON* type, a short tone of each kind played through the
// program's sound output (it returns when the tone has played); a test can take the beeps over and
// count them.
#pragma once

#include <functional>

namespace ui {

void MessageBeep(unsigned type);

// Replaces the bell for this object's lifetime.
class ScopedBeepHook {
public:
    explicit ScopedBeepHook(std::function<void(unsigned)> hook);
    ~ScopedBeepHook();
    ScopedBeepHook(const ScopedBeepHook&) = delete;
    ScopedBeepHook& operator=(const ScopedBeepHook&) = delete;

private:
    std::function<void(unsigned)> previous_;
};

} // namespace ui
