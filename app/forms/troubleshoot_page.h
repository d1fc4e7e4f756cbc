// CTroubleshootPage ("Troubleshoot", a page of the receiver sheet): the receiver's debug-data
// recording on or off and the memory it records to, and raw receiver commands typed by the user (or a
// technician on the phone) with a history of those sent. The check box changes nothing by itself:
// recording is switched when the sheet is confirmed, and goes on after the sheet closes until it is
// switched off here. The two long waits (the receiver's answer to a user command, up to 45 s; the
// start of debug recording, 5 s) run behind the wait form.
#pragma once

#include "app/forms/receiver_access.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"

#include <string>
#include <vector>

class CTroubleshootPage : public ui::PropertyPage {
public:
    explicit CTroubleshootPage(ReceiverAccess receiver = {});

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    // The sheet's OK: the memory when it changed, debug recording on (checked) or off, the history.
    void OnOK() override;
    // The sheet's Cancel: the history only.
    void OnCancel() override;

    // The commands of the history box, top first.
    std::vector<std::wstring> History() const;

    int storageIndex = 0;
    int initialStorageIndex = 0;
    // How long the receiver is given to start debug recording before it is asked (ms).
    int debugStartWaitMs = 5000;

private:
    GpsCom* Receiver() const { return receiver_ ? receiver_() : nullptr; }
    void ReadDebugRecording(GpsCom& receiver);
    void ReadMemory(GpsCom& receiver);
    void OnSend();

    ReceiverAccess receiver_;
    ui::ComboBox storageBox_;
    ui::ComboBox commandBox_;
};
