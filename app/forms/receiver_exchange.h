// Receiver exchanges of the UI (start-up, the configuration and its pages, Exit): they run behind the wait form, so
// the window keeps painting and its timers keep firing while the receiver answers, slowly or not at
// all. The form shows the caption (a string id) and each command as the worker sends it.
#pragma once

#include <functional>
#include <string>

class GpsCom;

// Runs `work` on the wait form's worker. `work` must touch no window; it may use the receiver and
// its own variables, which the caller reads after the call returns. `abandon`, when given, ends the
// work early when the program is told to end meanwhile (ui::AbandonWaitForms).
void RunReceiverExchange(int captionId, const std::function<void()>& work, const std::function<void()>& abandon = {});

enum class ReceiverOpenResult { Opened, Failed, Abandoned };

// Opens the receiver on `port` as RunReceiverExchange runs its work (under the caption's string
// id). A program told to end meanwhile gives the open up within about a second: Abandoned.
ReceiverOpenResult OpenReceiver(int captionId, GpsCom& receiver, const std::wstring& port);
