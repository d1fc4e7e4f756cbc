/*
 * Runs work behind a wait form and checks that it leaves the UI thread free. The UI thread keeps
 * handling events while the worker runs, so timers on it can look at the open form and report
 * through atomics. The worker in turn holds its work open until those reports arrive, which ties
 * the tests to events rather than to fixed sleeps. Results that only the worker writes are plain
 * variables, read after the call has returned.
 */
#include "platform/ui/wait_form.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// Waits (bounded) on the worker until `ready` holds; the bound keeps a frozen UI from hanging the test.
template <class Ready> bool WorkerWaitsFor(Ready ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        // The condition is tested before the deadline, so work that becomes ready at the last
        // moment still counts.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

QWidget* VisibleWindowTitled(const QString& title) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == title)
            return top;
    return nullptr;
}

bool ShowsLabel(QWidget* form, const QString& text) {
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

} // namespace

TEST(WaitForm, work_runs_off_the_ui_thread_while_ui_timers_keep_firing) {
    QWidget window;
    window.resize(480, 640);
    window.show();
    std::atomic<int> ticks{0};
    // Starts true and can only drop to false, so a single tick that finds no running form is
    // remembered.
    bool runningSeen = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        runningSeen = runningSeen && ui::WaitFormRunning();
    });
    timer.start(50);

    const std::thread::id uiThread = std::this_thread::get_id();
    bool otherThread = false, uiAlive = false;
    ui::RunWithWaitForm(L"Connecting", L"", [&](ui::WaitProgress&) {
        otherThread = std::this_thread::get_id() != uiThread;
        // The work blocks (as a receiver wait does) until the UI thread has run its timer five times.
        uiAlive = WorkerWaitsFor([&] { return ticks.load() >= 5; });
    });
    EXPECT_TRUE(otherThread);
    EXPECT_TRUE(uiAlive);
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(ui::WaitFormRunning());
    EXPECT_EQ(VisibleWindowTitled("Connecting"), nullptr); // the form is gone once the work is done
}

TEST(WaitForm, shows_the_caption_what_is_sent_and_the_elapsed_seconds) {
    // The form is expected to lie within this window, so the window is shown first.
    QWidget window;
    window.resize(480, 640);
    window.show();
    std::atomic<bool> sawFirst{false}, sawSent{false};
    std::atomic<bool> sawElapsed{false};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (QWidget* form = VisibleWindowTitled("Configuring the receiver")) {
            // Each flag stays set once its text was seen, because the form replaces its texts as
            // the work goes on.
            sawFirst = sawFirst || ShowsLabel(form, "Antenna");
            sawSent = sawSent || ShowsLabel(form, "$PZEBS,ANH,1.500,V");
            sawElapsed = sawElapsed || ShowsLabel(form, "1 s");
            const QRect inside = window.geometry();
            EXPECT_TRUE(inside.contains(form->geometry())) << "the form stays over the program's window";
        }
    });
    look.start(20);
    bool seen = false;
    ui::RunWithWaitForm(L"Configuring the receiver", L"Antenna", [&](ui::WaitProgress& progress) {
        // Waits until the first text has been seen; sending at once could replace it before the
        // timer had looked.
        seen = WorkerWaitsFor([&] { return sawFirst.load(); });
        progress.SetSending(L"$PZEBS,ANH,1.500,V");
        // Keeps the work going until the form has counted to one second. If the first wait failed,
        // the && skips this one and its 20 seconds.
        seen = seen && WorkerWaitsFor([&] { return sawSent.load() && sawElapsed.load(); });
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(sawFirst && sawSent && sawElapsed);
}

TEST(WaitForm, an_exception_of_the_work_reaches_the_caller_and_off_ui_calls_run_inline) {
    // The work throws on the worker thread, yet the exception arrives here with its type kept.
    EXPECT_THROW(ui::RunWithWaitForm(L"Failing", L"", [](ui::WaitProgress&) { throw std::runtime_error("no port"); }),
                 std::runtime_error);
    EXPECT_FALSE(ui::WaitFormRunning());

    // A worker that itself asks for a wait form gets none: its work runs where it is.
    std::thread::id inner;
    std::thread outer(
        [&] { ui::RunWithWaitForm(L"Inner", L"", [&](ui::WaitProgress&) { inner = std::this_thread::get_id(); }); });
    // Read before join, because a joined thread object no longer has the id of its thread.
    const std::thread::id outerId = outer.get_id();
    outer.join();
    EXPECT_EQ(inner, outerId);
}

TEST(WaitForm, a_late_form_shows_only_for_work_that_outlasts_its_delay) {
    QWidget window;
    window.resize(480, 640);
    window.show();
    std::atomic<bool> formSeen{false};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout,
                     [&] { formSeen = formSeen || VisibleWindowTitled("Copying") != nullptr; });
    look.start(5);

    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id worker;
    // The work ends long before the 60 seconds are up, so no form appears, yet it still runs on a
    // worker thread.
    ui::RunWithWaitFormAfter(60000, L"Copying", [&](ui::WaitProgress&) { worker = std::this_thread::get_id(); });
    EXPECT_NE(worker, uiThread);
    EXPECT_FALSE(formSeen);

    bool seen = false;
    // With a delay of 50 ms the work outlasts it by design: it ends only once the timer has seen
    // the form, or after the 20 second limit.
    ui::RunWithWaitFormAfter(50, L"Copying",
                             [&](ui::WaitProgress&) { seen = WorkerWaitsFor([&] { return formSeen.load(); }); });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(ui::WaitFormRunning());
    EXPECT_EQ(VisibleWindowTitled("Copying"), nullptr);
}
