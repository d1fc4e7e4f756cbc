/*
 * Keeps one current hook for each hook type in a function-local static, which the Current*
 * functions expose by reference. ScopedHook swaps its hook in and puts the previous one back, so
 * scopes must end in reverse order of their start.
 */
#include "platform/ui/modal_hooks.h"

#include "platform/ui/message_box.h"

#include <utility>

namespace ui {

namespace {
// One slot per kind of hook.
template <class Hook> Hook& Slot() {
    static Hook hook;
    return hook;
}
} // namespace

template <class Hook>
ScopedHook<Hook>::ScopedHook(Hook hook) : previous_(std::exchange(Slot<Hook>(), std::move(hook))) {}
template <class Hook> ScopedHook<Hook>::~ScopedHook() {
    Slot<Hook>() = std::move(previous_);
}

// The member definitions are visible only here, so each hook type needs its instantiation in this
// list; a new kind without one would fail to link.
template class ScopedHook<ModalHook>;
template class ScopedHook<MessageBoxHook>;
template class ScopedHook<FileDialogHook>;
template class ScopedHook<MenuHook>;

const ModalHook& CurrentModalHook() {
    return Slot<ModalHook>();
}
const MessageBoxHook& CurrentMessageBoxHook() {
    return Slot<MessageBoxHook>();
}
const FileDialogHook& CurrentFileDialogHook() {
    return Slot<FileDialogHook>();
}
const MenuHook& CurrentMenuHook() {
    return Slot<MenuHook>();
}

// The lambda writes to calls_ through this; calls_ is declared before hook_, so it outlives the
// installed hook.
MessageBoxRecorder::MessageBoxRecorder(int answer)
    : hook_([this, answer](const MessageBoxCall& call) {
          calls_.push_back(call);
          return answer ? answer : DefaultAnswer(call.flags);
      }) {}

} // namespace ui
