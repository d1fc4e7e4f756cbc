// CUhfConfigSheet ("UHF Radio Settings"): the UHF radio on one of the receiver's ports. "Radio"
// (CUhfTypePage) finds and sets the radio type and the port's baud rate, "Settings"
// (CUhfSettingsPage) the channel, protocol, air-link speed, sensitivity, power, FEC and scrambler.
// The receiver keeps every radio setting: the sheet reads them, shows them and writes them back
// itself, each exchange behind the wait form.
#pragma once

#include "app/config/links/uhf_type_page.h"
#include "app/config/links/uhf_settings_page.h"
#include "platform/ui/property_sheet.h"

#include <functional>
#include <string>

class GpsCom;

class CUhfConfigSheet : public ui::PropertySheet {
public:
    CUhfConfigSheet(GpsCom* receiver, int externalReceiver, const std::wstring& caption, int rover,
                    ui::Window* parent = nullptr, int firstPage = 0);

    // The radio's port: 0 A, 1 B, 3 D.
    int GetRadioPort() const;

    GpsCom* receiver;
    int externalReceiver;
    int rover;
    int receiverModel = 0; // as the driver last learnt it; 9 RX9B, 10 RX9A
    int channel = 0;
    int radioType = 10; // UhfRadioType; the caller may set it and reads it after OK
    int airSpeed = 0, sensitivity = 0, protocol = 0, powerMode = 0, fec = 0, scrambler = 0;

    // The pause after a radio on port D was told to find its type (7 s); tests put a shorter one here.
    std::function<void(int milliseconds)> sleep;

    CUhfTypePage typePage;
    CUhfSettingsPage settingsPage;
};
