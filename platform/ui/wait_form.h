// The wait form: runs a long exchange (receiver commands and their waits) on a worker thread while
// the UI thread keeps painting and firing timers. A small modal form over the program's window shows
// a caption, what the worker is sending now and the seconds elapsed; it has no buttons, and the
// program's other windows take no input until the work is done.
//
// The worker must touch no window. It shares with the UI only the WaitProgress it is handed (locked)
// and the result it returns, which the caller reads on the UI thread after the form closes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ui {

// What the worker reports while it runs. Any thread may set it; the form reads it on each refresh.
class WaitProgress {
public:
    void SetSending(const std::wstring& text);
    std::wstring Sending() const;

private:
    // A plain lock rather than an atomic shared pointer: the library's lock-bit form of that is one
    // the thread sanitizer cannot see.
    mutable std::mutex lock_;
    std::wstring sending_;
};

// Runs `work` on a worker thread behind the form: `caption` heads it, `sending` is shown until the
// worker sets its own text. Returns on the UI thread once `work` has returned (an exception it threw
// is thrown again here). Without a Qt application, or called off the UI thread, the work runs on the
// calling thread with no form. `abandon`, when given, makes the work end early; AbandonWaitForms
// calls it, on the UI thread.
void RunWithWaitForm(const std::wstring& caption, const std::wstring& sending,
                     const std::function<void(WaitProgress&)>& work, const std::function<void()>& abandon = {});

// As RunWithWaitForm, for work that is mostly short: the form shows only once the work has run for
// `showAfterMs`. Until then the window keeps painting and firing timers but takes no input, as it
// would behind the form.
// The delay for work the user waits on as one step (a copy, an export): a pause shorter than this
// needs no form.
constexpr int kWaitFormDelayMs = 500;
void RunWithWaitFormAfter(int showAfterMs, const std::wstring& caption, const std::function<void(WaitProgress&)>& work);

// True while a wait form runs on the UI thread.
bool WaitFormRunning();

// The program is ending (a termination signal): each running wait form whose work can be ended
// early is told so, once. UI thread only.
void AbandonWaitForms();

} // namespace ui
