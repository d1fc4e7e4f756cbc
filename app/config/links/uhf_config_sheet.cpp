/*
 * Sets up the values the settings page reads and fills, and derives the radio's port from them.
 */
#include "app/config/links/uhf_config_sheet.h"

#include "app/config/links/uhf_radio_tables.h"
#include "app/receiver/gps_com.h"

#include <chrono>
#include <thread>

CUhfConfigSheet::CUhfConfigSheet(GpsCom* receiver, int externalReceiver, const std::wstring& caption, int rover,
                                 ui::Window* parent, int firstPage)
    : ui::PropertySheet(caption, parent, firstPage), receiver(receiver), externalReceiver(externalReceiver),
      rover(rover), sleep([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {
    AddPage(typePage);
    AddPage(settingsPage);
    // The model the driver learnt when it connected: no query is sent.
    if (receiver == nullptr || !receiver->QueryReceiverId(receiverModel, 0))
        receiverModel = 0;
    channel = 0;
    radioType = kUhfUnknown;
}

// Worked out on each call because radioType changes while the sheet is open. For an external rover
// of model 9, an unknown radio gives port D, and once it is found to be a KVQ Rover, port A.
int CUhfConfigSheet::GetRadioPort() const {
    return UhfRadioPort(externalReceiver != 0, radioType, rover != 0, receiverModel);
}
