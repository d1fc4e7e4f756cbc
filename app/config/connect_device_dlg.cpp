/*
 * Lets the user pick a device kind, a port and a baud rate, starting from the caller's three
 * public fields. OnInitDialog fills the lists and selects the current values, OnDeviceChanged ties
 * the baud list to the kind, and OnOK writes the selections back.
 */
#include "app/config/connect_device_dlg.h"

#include "app/config/external_devices.h"
#include "app/config/external_devices_resources.h"

CConnectDeviceDlg::CConnectDeviceDlg(ui::Window* parent) : ui::Dialog(IDD_CONNECT_DEVICE, parent) {
    OnNotify(IDC_CONNECT_DEVICE_TYPE, ui::Notify::SelChange, [this] { OnDeviceChanged(); });
}

bool CConnectDeviceDlg::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    Attach(IDC_CONNECT_DEVICE_TYPE, device_);
    Attach(IDC_CONNECT_PORT, port_);
    Attach(IDC_CONNECT_BAUD, baud_);
    if (deviceName.empty())
        deviceName = external_devices::kNone;
    if (portName.empty())
        portName = external_devices::kNone;
    for (const wchar_t* kind :
         {external_devices::kNone, external_devices::kRangefinder, external_devices::kMarkerLocator,
          external_devices::kRD8000, external_devices::kVLocPro})
        device_.AddString(kind);
    port_.AddString(external_devices::kNone);
    for (int n = 1; n <= 9; ++n)
        port_.AddString(L"COM" + std::to_wstring(n));
    for (const wchar_t* rate : {L"4800", L"9600", L"19200", L"38400", L"57600", L"115200"})
        baud_.AddString(rate);
    // A value that is not listed selects nothing, and OnOK then keeps it: with "COM12" the port
    // list, which ends at COM9, stays blank.
    device_.SetCurSel(device_.FindStringExact(-1, deviceName));
    port_.SetCurSel(port_.FindStringExact(-1, portName));
    // The baud rate is kept as a list position, so the order of the rates above matters; 5 is
    // 115200 and 6 would select nothing.
    baud_.SetCurSel(baudIndex >= 0 && baudIndex < baud_.GetCount() ? baudIndex : -1);
    // Setting a selection from code sends no change notification, so the baud list is brought in
    // line here.
    OnDeviceChanged();
    return true;
}

void CConnectDeviceDlg::OnDeviceChanged() {
    const int selected = device_.GetCurSel();
    const bool rangefinder = selected >= 0 && device_.GetLBText(selected) == external_devices::kRangefinder;
    if (rangefinder)
        baud_.SetCurSel(0); // the rangefinder is read at 4800 baud only
    baud_.Enable(!rangefinder);
}

void CConnectDeviceDlg::OnOK() {
    if (device_.GetCurSel() >= 0)
        deviceName = device_.GetLBText(device_.GetCurSel());
    if (port_.GetCurSel() >= 0)
        portName = port_.GetLBText(port_.GetCurSel());
    if (baud_.GetCurSel() >= 0)
        baudIndex = baud_.GetCurSel();
    ui::Dialog::OnOK();
}
