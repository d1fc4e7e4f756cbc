// The link forms' receiver exchanges: each runs behind the wait form of platform/ui, so the window
// keeps painting and its timers keep firing while the receiver answers (10 s as a rule, far longer
// for a source table or a Bluetooth scan). The form shows each command as it goes out, secrets
// masked.
#pragma once

#include <functional>

// Runs `work` on the wait form's worker and returns once it is done. `work` must touch no window:
// it calls the receiver and fills variables of the caller, which the caller reads afterwards.
void RunReceiverWait(const std::function<void()>& work);
