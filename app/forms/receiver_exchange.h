// Receiver exchanges of the UI (start-up, the configuration and its pages, Exit): they run behind the wait form, so
// the window keeps painting and its timers keep firing while the receiver answers, slowly or not at
// all. The form shows the caption (a string id) and each command as the worker sends it.
#pragma once

#include <functional>

// Runs `work` on the wait form's worker. `work` must touch no window; it may use the receiver and
// its own variables, which the caller reads after the call returns.
void RunReceiverExchange(int captionId, const std::function<void()>& work);
