// CDialingDialog ("Dialing..."): follows a CSD call the receiver was told to dial, reading its modem
// state once a second until the line is up (5) or the call failed (below 2, above 5); states 2 to 4
// are a call in progress, shown with a growing row of dots. "Close" ends it at once with the state
// last read. The read runs off the UI thread, one at a time.
#pragma once

#include "app/config/links/receiver_poll.h"
#include "platform/ui/dialog.h"

#include <string>

class GpsCom;

class CDialingDialog : public ui::Dialog {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kTickMs = 1000;
    static constexpr int kCollectTimerId = 2; // picks up a finished read soon after it ends
    static constexpr int kCollectMs = 20;

    CDialingDialog(GpsCom* receiver, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override {} // Enter does nothing
    void OnTimer(int id) override;

    // The 1 s tick: starts a read of the modem state unless one is still running.
    void Tick();
    // Applies a finished read; false while none has finished.
    bool Collect();

    // True while a read of the modem state runs.
    bool Reading() const { return poll_.Running(); }

    int tickMs = kTickMs; // tests drive the ticks themselves with a longer one
    int state = 4;     // last modem state read; 5 means on line
    std::wstring name; // what is dialled (the phone number)

    // The dots counter shared by every dialing dialog of the program run (0 to 3).
    static int DotCount();
    static void ResetDotCount();

private:
    void Show(int stringId, bool withName, int dots = 0);
    void Apply(int readState);

    GpsCom* receiver_;
    ReceiverPoll poll_;
    int read_ = 0; // written by the worker, read after it finished
};
