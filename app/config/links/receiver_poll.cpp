/*
 * Passes one query's outcome from a worker thread to a polling caller through two atomics.
 */
#include "app/config/links/receiver_poll.h"

#include <utility>

ReceiverPoll::~ReceiverPoll() {
    if (worker_.joinable())
        worker_.join();
}

bool ReceiverPoll::Start(std::function<bool()> query) {
    if (running_.load())
        return false;
    // A finished thread is still joinable, and assigning over a joinable std::thread ends the
    // program.
    if (worker_.joinable())
        worker_.join();
    result_.store(-1);
    running_.store(true);
    worker_ = std::thread([this, query = std::move(query)] {
        const bool ok = query();
        // Stored before running_ drops, so a caller that sees the query finished also finds its
        // result.
        result_.store(ok ? 1 : 0);
        running_.store(false);
    });
    return true;
}

int ReceiverPoll::TakeResult() {
    if (running_.load())
        return -1;
    return result_.exchange(-1);
}
