// The receiver configuration of start-up and of the Configuration command: antenna, rover or base
// mode, the base's station id, position, correction format and data link, raw-data recording and the
// status outputs. Every step is one acknowledged receiver command; a refused one notes its message
// and the next step still runs.
//
// The steps run on the wait form's worker, so they work on their own copy of the settings (which
// the steps may change: a data link the model lacks, the antenna name the receiver reports, raw
// recording that failed) and note the messages instead of showing them. The application takes the
// settings back and shows the messages, in their order, once the worker is done.
#pragma once

#include "app/frame/app_settings.h"

#include <vector>

class CKVBDoc;
class GpsCom;

class ReceiverSetup : public AppSettings {
public:
    ReceiverSetup(const AppSettings& settings, int radioType);

    // Sends the steps to `gps`; `doc` receives the rover's antenna height and coordinate choice.
    void Run(GpsCom& gps, CKVBDoc* doc);

    std::vector<int> Messages; // string ids of the refused steps, in order
    int RadioType;             // 10 until the receiver was asked

private:
    void Check(bool ok, int messageId);
    int GetBaseRadioPort(GpsCom& gps);
};
