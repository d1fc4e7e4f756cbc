// CExternalDevicesPage ("External Devices", a page of the options sheet): the serial field devices
// connected to the handheld, "Connect..." (through CConnectDeviceDlg) and "Disconnect". Connecting
// closes and reopens the document's driver of that kind at once, whether the sheet is later confirmed
// or not, so a device that went away is reconnected by connecting it again; the RD8000 also gets the
// handheld's incoming Bluetooth serial port key written for its port.
#pragma once

#include "app/config/external_devices.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"

#include <string>
#include <vector>

class CExternalDevicesPage : public ui::PropertyPage {
public:
    struct Entry {
        std::wstring name; // a device kind (external_devices::kRangefinder ...)
        std::wstring port; // "COM1" to "COM9", or "None"
        int baudIndex = 0;
    };

    CExternalDevicesPage();

    bool OnInitDialog() override;

    // Connects one device: its driver reopened on the port (the RD8000's incoming port key written
    // first). False for a kind without a driver and when the device does not open.
    bool ConnectDevice(const std::wstring& name, const std::wstring& port, int baudIndex);
    void CloseDevice(const std::wstring& name);
    bool WriteIncomingBluetoothPort(const std::wstring& port);

    external_devices::Drivers drivers; // set by the owner
    std::vector<Entry> entries;        // filled by the owner, read back after OK; one per device kind
    bool incomingPortWritten = false;

private:
    void OnConnect();
    void OnDisconnect();

    gdi::Font font_;
    ui::ListBox list_;
};
