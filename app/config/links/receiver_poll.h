// One receiver query at a time off the UI thread, for forms that poll the receiver on a timer and
// must stay answerable meanwhile (the dialing dialog's Close). Start begins a query when none runs;
// the form's next tick collects the result with TakeResult. The destructor waits for a running
// query, so the receiver is free again when the form is gone.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class ReceiverPoll {
public:
    ReceiverPoll() = default;
    ~ReceiverPoll();
    ReceiverPoll(const ReceiverPoll&) = delete;
    ReceiverPoll& operator=(const ReceiverPoll&) = delete;

    // Runs `query` on a worker unless one is still running; false then. `query` touches no window and
    // returns its success; what it reads goes into variables the caller reads after TakeResult.
    bool Start(std::function<bool()> query);
    bool Running() const { return running_.load(); }
    // 1 when a finished query succeeded, 0 when it failed, -1 when there is none to take (none
    // started, or still running). A result is taken once.
    int TakeResult();

private:
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<int> result_{-1};
};
