/*
 * Lets the program run unattended for a time given on the command line, with an optional picture
 * at the end. Message boxes get their default answer, and forms opened during start-up are left at
 * once. When the application reports that it has started, a one-shot timer is set that grabs the
 * main window and ends the program.
 */
#include "app/frame/timed_run.h"

#include "app/frame/kvb_app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/window.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

class TimerWindow : public ui::Window {
public:
    explicit TimerWindow(std::function<void()> fire) : fire_(std::move(fire)) {}
    void OnTimer(int id) override {
        // Stopped before the callback, so it fires only once even if that callback runs a message
        // loop.
        KillTimer(id);
        fire_();
    }

private:
    std::function<void()> fire_;
};

} // namespace

ui::MessageBoxHook UnattendedMessageBoxAnswer() {
    return [](const ui::MessageBoxCall& call) {
        std::fprintf(stderr, "rudizodiv: message: %ls\n", call.text.c_str());
        return ui::DefaultAnswer(call.flags);
    };
}

struct TimedRun::State {
    CKVBApp* app = nullptr;
    double seconds = 0;
    std::string screenshot;
    std::optional<ui::ScopedMessageBoxHook> hook;
    // Start-up runs before the timer can: a form it opens is left at once (its Cancel).
    std::optional<ui::ScopedModalHook> startUpForms;
    std::unique_ptr<TimerWindow> timer;
};

TimedRun::TimedRun(CKVBApp& app, int argc, char** argv) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.app = &app;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Both option prefixes are 13 characters long; what follows is the value.
        if (arg.rfind("--quit-after=", 0) == 0)
            s.seconds = std::atof(arg.c_str() + 13);
        else if (arg.rfind("--screenshot=", 0) == 0)
            s.screenshot = arg.substr(13);
    }
    // No option, zero or a text that is not a number all end here, and the program runs as usual
    // without hooks.
    if (s.seconds <= 0)
        return;
    s.hook.emplace(UnattendedMessageBoxAnswer());
    s.startUpForms.emplace([](ui::Dialog& form) {
        std::fprintf(stderr, "rudizodiv: form left during start-up: %ls\n", form.GetText().c_str());
    });
    // The callbacks hold `this`, so the object must outlive the application's use of them.
    app.OnStarted = [this] {
        State& st = *state_;
        st.startUpForms.reset();
        ui::MainFrame* frame = st.app->GetMainWindow();
        if (frame == nullptr)
            return;
        st.timer = std::make_unique<TimerWindow>([this] {
            State& t = *state_;
            if (ui::MainFrame* f = t.app->GetMainWindow(); f != nullptr && !t.screenshot.empty()) {
                if (f->GrabToPng(t.screenshot))
                    std::printf("screenshot: %s\n", t.screenshot.c_str());
                else
                    std::fprintf(stderr, "rudizodiv: cannot write %s\n", t.screenshot.c_str());
                std::fflush(stdout);
            }
            t.app->OnExit();
        });
        st.timer->Create(frame, ui::Rect{0, 0, 0, 0});
        // In milliseconds: 2.5 seconds become 2500.
        st.timer->SetTimer(1, static_cast<int>(st.seconds * 1000));
    };
}

// Defined here because State is complete only in this file.
TimedRun::~TimedRun() = default;
