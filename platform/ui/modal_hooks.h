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
    // The filter entry chosen (0 the first); a hook may set it, -1 leaves it to the file's extension.
    mutable int filterIndex = -1;
};

using ModalHook = std::function<void(Dialog&)>;
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
using FileDialogHook = std::function<bool(const FileDialogCall&, std::wstring& chosenPath)>;
using MenuHook = std::function<int(const MenuItem& popup)>;

// Installs `hook` for the life of the object; the previous hook of the same kind comes back after.
template <class Hook> class ScopedHook {
public:
    explicit ScopedHook(Hook hook);
    ~ScopedHook();
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook previous_;
};

using ScopedModalHook = ScopedHook<ModalHook>;
using ScopedMessageBoxHook = ScopedHook<MessageBoxHook>;
using ScopedFileDialogHook = ScopedHook<FileDialogHook>;
using ScopedMenuHook = ScopedHook<MenuHook>;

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
