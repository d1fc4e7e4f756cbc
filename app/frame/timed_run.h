// Unattended runs of the program (the headless start of ./run.sh, smoke tests): with the options
// --quit-after=SECONDS and --screenshot=FILE.png on the command line, the main window is grabbed to
// the file and the Exit command runs after that time; meanwhile message boxes answer with their
// default button and print their text on standard error, and a form that start-up opens (before the
// time runs) is left with Cancel, its title on standard error. Without the options nothing changes.
#pragma once

#include "platform/ui/modal_hooks.h"

#include <memory>

class CKVBApp;

// The answer of an unattended run to a message box: its text on standard error, then the default
// button.
ui::MessageBoxHook UnattendedMessageBoxAnswer();

class TimedRun {
public:
    TimedRun(CKVBApp& app, int argc, char** argv);
    ~TimedRun();

    struct State;

private:
    std::unique_ptr<State> state_;
};
