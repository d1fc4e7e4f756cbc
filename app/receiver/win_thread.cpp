#include "app/receiver/win_thread.h"

#include <chrono>
#include <system_error>

using receiver_detail::WaitableState;

KernelObject::~KernelObject() {
    handle_.reset();
}

bool KernelObject::Wait(uint32_t ms) {
    const std::shared_ptr<WaitableState> state = handle_;
    if (!state)
        return false;
    std::unique_lock lock(state->mutex);
    const auto ready = [&] { return state->signalled; };
    if (ms == kInfinite)
        state->changed.wait(lock, ready);
    else if (!state->changed.wait_for(lock, std::chrono::milliseconds(ms), ready))
        return false;
    if (!state->manualReset)
        state->signalled = false;
    return true;
}

namespace {
void Signal(WaitableState& state) {
    {
        std::lock_guard lock(state.mutex);
        state.signalled = true;
    }
    state.changed.notify_all();
}
} // namespace

WinThread::WinThread(IThreadHandler& handler) : handler_(handler) {
    // Ids are handed out here, as thread creation would return them.
    static std::atomic<uint32_t> nextId{1};
    auto state = std::make_shared<WaitableState>();
    try {
        thread_ = std::thread([state, &handler] {
            handler.Run();
            Signal(*state);
        });
    } catch (const std::system_error&) {
        return; // no handle: never running, never signalled
    }
    threadId_ = nextId++;
    handle_ = std::move(state);
}

WinThread::~WinThread() {
    if (!thread_.joinable())
        return;
    // A body that has signalled its end is only leaving its stack: join it. One still running is
    // left to run, as the owner chose not to stop it.
    if (handle_ && Wait(0))
        thread_.join();
    else
        thread_.detach();
}

void WinThread::RequestStop() {
    handler_.RequestStop();
}

bool WinThread::IsRunning() const {
    if (!handle_)
        return false;
    std::lock_guard lock(handle_->mutex);
    return !handle_->signalled;
}

Event::Event(bool manualReset) {
    handle_ = std::make_shared<WaitableState>();
    handle_->manualReset = manualReset;
}

void Event::Set() {
    Signal(*handle_);
}

void Event::Reset() {
    std::lock_guard lock(handle_->mutex);
    handle_->signalled = false;
}
