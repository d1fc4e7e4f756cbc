// CGpsReceiverPage ("GNSS", the first page of the receiver sheet): the receiver the program talks
// to: the handheld's internal one, or an external one on a serial port ("COM0" to "COM9") or over
// Bluetooth, with the user's list of known Bluetooth receivers. Leaving the page with another port
// than the connected one connects the chosen receiver at once, so that the following pages talk to
// it. The switch itself is the owner's (replaceReceiver): the page makes the new driver and hands it
// over with the name to open it on; the owner closes the old driver, binds the new one wherever the
// old one was held and opens it behind the wait form. The page keeps no driver.
#pragma once

#include "app/receiver/gps_com.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/property_sheet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGpsReceiverPage : public ui::PropertyPage {
public:
    // Replaces the receiver by `driver` opened on `openName` (a port name with ":" or a Bluetooth
    // device string); true when it opened.
    using ReplaceReceiver = std::function<bool(std::unique_ptr<GpsCom> driver, const std::wstring& openName)>;
    // Finds a Bluetooth receiver, the texts of the listed ones given; true with its device string.
    using ScanForDevice = std::function<bool(const std::vector<std::wstring>& listed, std::wstring& chosen)>;

    CGpsReceiverPage();

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnKillActive() override;

    // The driver for a port name (the maker's serial driver) or a device string (the Bluetooth
    // socket driver), set up as the program's start-up sets its receiver up.
    static std::unique_ptr<GpsCom> MakeDriver(bool bluetooth, int deviceClass);

    int receiverKind = 0;        // 0 internal, 1 external: IsExternalGps or IsExternalGpsBase
    std::wstring connectedPort;  // the port or device string the receiver is connected on; "" for none
    std::wstring internalPort;   // the internal receiver's port name
    std::wstring externalComPort; // LastUsedExternalRoverComPort or ...Base...
    std::wstring bluetoothDevice; // LastUsedRoverBluetoothAddress or ...Base...
    unsigned char usesBluetooth = 1; // IsUsedRoverBluetoothAddress or ...Base...
    std::wstring selectedDeviceText;
    std::wstring knownDevices; // ListBluetoothDevices: device strings each followed by ";"
    int deviceClass = 2;       // the handheld's; only class 2 has an internal receiver

    // Set by the owner. Without replaceReceiver a new port cannot connect.
    ReplaceReceiver replaceReceiver;
    ScanForDevice scanForDevice;
    std::function<std::unique_ptr<GpsCom>(bool bluetooth)> makeDriver;
    // Told after a new receiver connected (the base data-link page forgets its radio type) and, on
    // leaving, whether the receiver is external (the antenna and link pages offer what it has).
    std::function<void()> receiverSwitched;
    std::function<void(bool external)> externalChosen;

private:
    void UpdateControls();
    void OnChooseKind();
    void OnChooseLink(bool bluetooth);
    void OnAdd();
    void OnDelete();
    std::vector<std::wstring> ListedDevices() const;
    bool Connect(const std::wstring& port, bool bluetooth);

    ui::ComboBox portList_;
    ui::ListBox deviceList_;
};
