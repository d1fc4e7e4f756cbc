// Seams for tests (and for headless runs): while a hook is installed, modal runs do not wait for a
// user. A modal hook receives each dialog or sheet after its OnInitDialog and may set control values
// and press buttons; a run the hook leaves open ends with IdCancel. A message-box hook answers each
// message box (0 means the default button); a file-dialog hook chooses the file; a menu hook picks
// from a pop-up. Hooks nest: the innermost installed one answers, and each Scoped* object restores
// the previous hook when it goes away.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Dialog;
struct MenuItem;

struct MessageBoxCall {
    std::wstring text;
    std::wstring caption;
    unsigned flags = 0;
};

struct FileDialogCall {
    bool save = false;
    std::wstring title;
    std::wstring filter; // "Survey Files (*.csv)|*.csv|All Files (*.*)|*.*||"
    std::wstring defaultExt;
    std::wstring initialPath; // device path
};

using ModalHook = std::function<void(Dialog&)>;
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
using FileDialogHook = std::function<bool(const FileDialogCall&, std::wstring& chosenPath)>;
using MenuHook = std::function<int(const MenuItem& popup)>;

class ScopedModalHook {
public:
    explicit ScopedModalHook(ModalHook hook);
    ~ScopedModalHook();
    ScopedModalHook(const ScopedModalHook&) = delete;
    ScopedModalHook& operator=(const ScopedModalHook&) = delete;

private:
    ModalHook previous_;
};

class ScopedMessageBoxHook {
public:
    explicit ScopedMessageBoxHook(MessageBoxHook hook);
    ~ScopedMessageBoxHook();
    ScopedMessageBoxHook(const ScopedMessageBoxHook&) = delete;
    ScopedMessageBoxHook& operator=(const ScopedMessageBoxHook&) = delete;

private:
    MessageBoxHook previous_;
};

class ScopedFileDialogHook {
public:
    explicit ScopedFileDialogHook(FileDialogHook hook);
    ~ScopedFileDialogHook();
    ScopedFileDialogHook(const ScopedFileDialogHook&) = delete;
    ScopedFileDialogHook& operator=(const ScopedFileDialogHook&) = delete;

private:
    FileDialogHook previous_;
};

class ScopedMenuHook {
public:
    explicit ScopedMenuHook(MenuHook hook);
    ~ScopedMenuHook();
    ScopedMenuHook(const ScopedMenuHook&) = delete;
    ScopedMenuHook& operator=(const ScopedMenuHook&) = delete;

private:
    MenuHook previous_;
};

const ModalHook& CurrentModalHook();
const MessageBoxHook& CurrentMessageBoxHook();
const FileDialogHook& CurrentFileDialogHook();
const MenuHook& CurrentMenuHook();

// Records every message box and answers with the default button (or a fixed answer): the common
// test use.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = 0);
    const std::vector<MessageBoxCall>& Calls() const { return calls_; }
    std::wstring LastText() const { return calls_.empty() ? std::wstring() : calls_.back().text; }

private:
    std::vector<MessageBoxCall> calls_;
    ScopedMessageBoxHook hook_;
};

} // namespace ui
