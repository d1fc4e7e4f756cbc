#include "platform/ui/message_beep.h"

#include <QApplication>

namespace ui {

namespace {
std::function<void(unsigned)>& Hook() {
    static std::function<void(unsigned)> hook;
    return hook;
}
} // namespace

void MessageBeep(unsigned type) {
    if (Hook()) {
        Hook()(type);
        return;
    }
    QApplication::beep();
}

ScopedBeepHook::ScopedBeepHook(std::function<void(unsigned)> hook) : previous_(Hook()) {
    Hook() = std::move(hook);
}

ScopedBeepHook::~ScopedBeepHook() {
    Hook() = previous_;
}

} // namespace ui
