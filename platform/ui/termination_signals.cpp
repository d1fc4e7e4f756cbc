#include "platform/ui/termination_signals.h"

#include "platform/ui/wait_form.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

int signalPipe[2] = {-1, -1};
std::function<void()> handler;
QPointer<QSocketNotifier> notifier;

// Only async-signal-safe calls here: one byte down the pipe.
void OnSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Runs the handler once nothing modal is open: a dialog ends first, on its own terms; a wait form
// whose work can be cut short (a receiver still connecting) is told to end it.
void RunWhenIdle() {
    if (WaitFormRunning())
        AbandonWaitForms();
    if (QApplication::activeModalWidget() != nullptr || WaitFormRunning()) {
        QTimer::singleShot(100, [] { RunWhenIdle(); });
        return;
    }
    if (handler)
        handler();
}

} // namespace

bool HandleTerminationSignals(std::function<void()> onSignal) {
    if (!onSignal) {
        handler = nullptr;
        for (int number : {SIGTERM, SIGINT, SIGHUP})
            std::signal(number, SIG_DFL);
        return true;
    }
    if (QCoreApplication::instance() == nullptr)
        return false;
    handler = std::move(onSignal);
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    if (!notifier) {
        notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            unsigned char bytes[16];
            while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            RunWhenIdle();
        });
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // A second signal takes the default action: a program stuck on its way out can still be ended.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return true;
}

} // namespace ui
