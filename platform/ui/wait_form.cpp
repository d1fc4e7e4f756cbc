/*
 * Runs work on a thread of its own while the UI thread spins a nested event loop, whose timer
 * notices when the worker has set its done flag. Both public entry points lead to RunBehindForm
 * and differ in the delay before the form shows, the sending text and the abandon action. The
 * worker's text crosses threads under a lock, and its exception is kept until the join and thrown
 * again on the UI thread. The count of running forms and the list of abandon actions grow and
 * shrink together, so nested runs unwind innermost first.
 */
#include "platform/ui/wait_form.h"

#include "platform/ui/qt_private.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace ui {

namespace {

int runningForms = 0;

// The abandon actions of the running forms, innermost last; each is taken out once called.
std::vector<std::function<void()>> abandons;

// Refreshes of the form's texts, and how soon the end of the work is noticed.
constexpr int kRefreshMs = 100;

// A form without buttons or close box that refuses to close while the work runs.
class WaitWidget : public QWidget {
public:
    explicit WaitWidget(QWidget* parent)
        : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    bool closable = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (closable)
            QWidget::closeEvent(event);
        else
            event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); } // no Escape
};

// With no active window, as when another program is in front, the first visible window without a
// parent serves. Null leaves the form without a parent, and its caller then skips sizing and
// centring it.
QWidget* FormParent() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() && top->parentWidget() == nullptr)
            return top;
    return nullptr;
}

} // namespace

void WaitProgress::SetSending(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(lock_);
    sending_ = text;
}

std::wstring WaitProgress::Sending() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sending_;
}

bool WaitFormRunning() {
    return runningForms > 0;
}

void AbandonWaitForms() {
    // The slot is emptied before its action is called, so a second call finds nothing to run. The
    // entry itself stays, because RunBehindForm pops one entry for each that it pushed.
    for (std::function<void()>& abandon : abandons)
        if (abandon)
            std::exchange(abandon, nullptr)();
}

namespace {

void RunBehindForm(const std::wstring& caption, const std::wstring& sending,
                   const std::function<void(WaitProgress&)>& work, const std::function<void()>& abandon,
                   int showAfterMs) {
    WaitProgress progress;
    QCoreApplication* app = QCoreApplication::instance();
    // Widgets may be made only on the application's thread, so here the work runs in place: its
    // exceptions pass straight to the caller and `abandon` is not registered.
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        work(progress);
        return;
    }
    progress.SetSending(sending);

    ++runningForms;
    abandons.push_back(abandon);
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // Set last, after any exception is stored, and also when the work threw, or the loop below
        // would never end.
        done.store(true);
    });

    WaitWidget form(FormParent());
    form.setWindowTitle(detail::Q(caption));
    form.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&form);
    auto* captionLabel = new QLabel(detail::Q(caption));
    QFont bold = captionLabel->font();
    bold.setBold(true);
    captionLabel->setFont(bold);
    auto* sendingLabel = new QLabel;
    sendingLabel->setWordWrap(true);
    auto* elapsedLabel = new QLabel;
    for (QLabel* label : {captionLabel, sendingLabel, elapsedLabel}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    QElapsedTimer clock;
    clock.start();
    auto refresh = [&] {
        sendingLabel->setText(detail::Q(progress.Sending()));
        elapsedLabel->setText(
            detail::Q(FormatMessageText(LoadString(IdsWaitElapsed), {std::to_wstring(clock.elapsed() / 1000)})));
    };
    refresh();
    if (QWidget* parent = form.parentWidget()) {
        const QRect area = parent->window()->geometry();
        // At least half the parent's width, more if the texts need it, but at most four fifths: a
        // parent 480 wide and a hint of 200 give min(384, max(200, 240)) = 240.
        const int width = std::min(area.width() * 4 / 5, std::max(form.sizeHint().width(), area.width() / 2));
        form.resize(width, form.sizeHint().height());
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }

    QEventLoop loop;
    QTimer timer;
    bool beforeForm = showAfterMs > 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (done.load() || (beforeForm && clock.elapsed() >= showAfterMs))
            loop.quit();
        else
            refresh();
    });
    // A delay of 30 ms ticks every 30 ms, one of 500 ms every 100 ms, so short work is noticed
    // soon.
    timer.start(std::clamp(showAfterMs, 1, kRefreshMs));
    // Before the form shows, input is held back so that nothing starts again under the work.
    if (beforeForm && !done.load())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // From here the timer ends the loop only when the work is done, no longer when the delay has
    // passed.
    beforeForm = false;
    timer.setInterval(kRefreshMs);
    if (!done.load()) {
        refresh();
        form.show();
        loop.exec();
    }
    timer.stop();
    // The worker holds references to locals of this function, so it must have ended before they
    // go; after the join `failure` can be read without a lock.
    worker.join();
    abandons.pop_back();
    --runningForms;
    form.closable = true;
    form.hide();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void RunWithWaitForm(const std::wstring& caption, const std::wstring& sending,
                     const std::function<void(WaitProgress&)>& work, const std::function<void()>& abandon) {
    RunBehindForm(caption, sending, work, abandon, 0);
}

void RunWithWaitFormAfter(int showAfterMs, const std::wstring& caption,
                          const std::function<void(WaitProgress&)>& work) {
    RunBehindForm(caption, L"", work, {}, showAfterMs);
}

} // namespace ui
