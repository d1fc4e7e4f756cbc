// The program's answer to being told to end (SIGTERM, SIGINT, SIGHUP): it leaves through its own
// Exit path, saving what it must, instead of dying. The handler runs on the UI thread once no dialog,
// message box or wait form is open. The second such signal ends the process with the default action,
// so a program that cannot get out can still be stopped.
#pragma once

#include <functional>

namespace ui {

// Installs the handler (replacing an earlier one); false without a running Qt application. An empty
// handler gives the three signals their default action again.
bool HandleTerminationSignals(std::function<void()> onSignal);

} // namespace ui
