// CConnectDeviceDlg ("Connect Device"): the device kind, the port and the baud rate of a device to
// connect. It offers the four kinds the page connects, the rangefinder always at 4800 baud (the baud
// list is disabled for it), and has no Cancel: its caller goes on with the three fields however it
// was closed.
#pragma once

#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"

#include <string>

class CConnectDeviceDlg : public ui::Dialog {
public:
    explicit CConnectDeviceDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    std::wstring deviceName; // "None" when empty on opening
    std::wstring portName;   // "COM1" to "COM9", or "None" (also when empty on opening)
    int baudIndex = 0;       // 0 4800 to 5 115200

private:
    void OnDeviceChanged();

    ui::ComboBox device_, port_, baud_;
};
