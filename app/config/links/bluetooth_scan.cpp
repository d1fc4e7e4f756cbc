/*
 * Runs a blocking Bluetooth inquiry and turns the picked device into a result. CBluetoothScan
 * fills its list in OnRescan, first through a posted call and later from the rescan button. OnOK
 * hands the selected string to a CPinCode dialog and sets chosen only after that dialog returned
 * OK. The device string is the one key shared by the list, the known devices and the PIN calls.
 */
#include "app/config/links/bluetooth_scan.h"

#include "app/config/bluetooth_services.h"
#include "app/config/links/link_resources.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wait_cursor.h"

#include <algorithm>

CPinCode::CPinCode(const std::wstring& device, ui::Window* parent)
    : ui::Dialog(IDD_PIN_CODE, parent), device_(device) {}

bool CPinCode::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    if (ui::Control* shown = Item(IDC_PIN_DEVICE))
        shown->SetText(device_);
    Attach(IDC_PIN_CODE, pin_);
    pin_.SetPassword();
    SetSoftKeys(IDM_BTH_CANCEL);
    GotoControl(IDC_PIN_CODE);
    return true;
}

void CPinCode::OnOK() {
    const std::wstring pin = pin_.GetText();
    if (pin.empty()) {
        RevokeBluetoothPin(device_);
        EndDialog(ui::IdOk);
        return;
    }
    // The order matters: the new PIN is stored only after the revoke returned true. If either call
    // returns false, the typed text stays in the box for another try.
    if (!RevokeBluetoothPin(device_) || !SetBluetoothPin(device_, pin))
        return;
    pin_.SetText(L""); // the program keeps no copy of it
    EndDialog(ui::IdOk);
}

CBluetoothScan::CBluetoothScan(const std::vector<std::wstring>* known, ui::Window* parent)
    : ui::Dialog(IDD_BLUETOOTH_SCAN, parent), known_(known) {
    OnCommand(IDC_BTH_RESCAN, [this] { OnRescan(); });
    OnCommand(IDC_BTH_SETTINGS, [] {
        if (!OpenBluetoothSettingsApplet())
            ui::MessageBoxById(IDS_BTH_NO_SETTINGS);
    });
}

bool CBluetoothScan::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    Attach(IDC_BTH_DEVICES, list_);
    SetSoftKeys(IDM_BTH_CANCEL);
    // The inquiry runs once the dialog is on screen.
    Post([this] { OnRescan(); });
    return true;
}

void CBluetoothScan::OnRescan() {
    ui::WaitCursor wait;
    std::vector<std::wstring> found;
    // Starts as Failed, so the switch below has a defined case even if the search sets no outcome.
    BluetoothScanOutcome outcome = BluetoothScanOutcome::Failed;
    FindBluetoothDevices(found, nullptr, &outcome);
    list_.ResetContent();
    // The match is on the exact string: with A and B found and A known, only B is listed. A null
    // known_ lists both.
    for (const std::wstring& device : found)
        if (known_ == nullptr || std::find(known_->begin(), known_->end(), device) == known_->end())
            list_.AddString(device);
    if (list_.GetCount() > 0) {
        list_.SetCurSel(0);
        return;
    }
    // An empty list says why: no adapter, a radio that stays off, nothing new in range.
    switch (outcome) {
    case BluetoothScanOutcome::NoAdapter:
        ui::MessageBoxById(IDS_BTH_NO_ADAPTER);
        break;
    case BluetoothScanOutcome::RadioOff:
        ui::MessageBoxById(IDS_BTH_RADIO_OFF);
        break;
    case BluetoothScanOutcome::Failed:
        ui::MessageBoxById(IDS_BTH_SCAN_FAILED);
        break;
    // Found with an empty list means that the caller already knew every device found.
    case BluetoothScanOutcome::Found:
    case BluetoothScanOutcome::NothingInRange:
        ui::MessageBoxById(IDS_BTH_NOTHING_FOUND);
        break;
    }
}

void CBluetoothScan::OnOK() {
    const int selected = list_.GetCurSel();
    if (selected < 0)
        return;
    const std::wstring device = list_.GetText(selected);
    CPinCode pin(device, this);
    if (pin.DoModal() != ui::IdOk)
        return; // the scan stays open with its list
    chosen = device;
    EndDialog(ui::IdOk);
}
