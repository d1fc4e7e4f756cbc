#include "platform/ui/modal_hooks.h"

#include "platform/ui/message_box.h"

#include <utility>

namespace ui {

namespace {
ModalHook& Modal() {
    static ModalHook hook;
    return hook;
}
MessageBoxHook& Box() {
    static MessageBoxHook hook;
    return hook;
}
FileDialogHook& File() {
    static FileDialogHook hook;
    return hook;
}
MenuHook& Menu() {
    static MenuHook hook;
    return hook;
}
} // namespace

ScopedModalHook::ScopedModalHook(ModalHook hook) : previous_(std::exchange(Modal(), std::move(hook))) {}
ScopedModalHook::~ScopedModalHook() {
    Modal() = std::move(previous_);
}

ScopedMessageBoxHook::ScopedMessageBoxHook(MessageBoxHook hook) : previous_(std::exchange(Box(), std::move(hook))) {}
ScopedMessageBoxHook::~ScopedMessageBoxHook() {
    Box() = std::move(previous_);
}

ScopedFileDialogHook::ScopedFileDialogHook(FileDialogHook hook) : previous_(std::exchange(File(), std::move(hook))) {}
ScopedFileDialogHook::~ScopedFileDialogHook() {
    File() = std::move(previous_);
}

ScopedMenuHook::ScopedMenuHook(MenuHook hook) : previous_(std::exchange(Menu(), std::move(hook))) {}
ScopedMenuHook::~ScopedMenuHook() {
    Menu() = std::move(previous_);
}

const ModalHook& CurrentModalHook() {
    return Modal();
}
const MessageBoxHook& CurrentMessageBoxHook() {
    return Box();
}
const FileDialogHook& CurrentFileDialogHook() {
    return File();
}
const MenuHook& CurrentMenuHook() {
    return Menu();
}

MessageBoxRecorder::MessageBoxRecorder(int answer)
    : hook_([this, answer](const MessageBoxCall& call) {
          calls_.push_back(call);
          return answer ? answer : DefaultAnswer(call.flags);
      }) {}

} // namespace ui
