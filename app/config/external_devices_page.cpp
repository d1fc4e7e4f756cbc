/*
 * Keeps the list of connected devices and connects or disconnects them at the user's command. Row
 * i of the list box stands for entries[i], so both are changed together and the list must keep the
 * order in which rows are added. OnConnect asks through the dialog, then ConnectDevice reopens the
 * driver, and the entry is added, updated or removed according to the result.
 */
#include "app/config/external_devices_page.h"

#include "app/config/connect_device_dlg.h"
#include "app/config/external_devices_resources.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_cursor.h"

#include <algorithm>

CExternalDevicesPage::CExternalDevicesPage() : ui::PropertyPage(IDD_EXTERNAL_DEVICES_PAGE) {
    OnCommand(IDC_DEVICES_CONNECT, [this] { OnConnect(); });
    OnCommand(IDC_DEVICES_DISCONNECT, [this] { OnDisconnect(); });
}

bool CExternalDevicesPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Attach(IDC_DEVICES_LIST, list_);
    font_ = gdi::Font::FromTenthPoints(98, L"Arial", ui::ScreenDpiY(), 700); // 9.75 points, bold
    for (int id : {IDC_DEVICES_LIST, IDC_DEVICES_CONNECT, IDC_DEVICES_DISCONNECT})
        if (ui::Control* control = Item(id))
            control->SetFont(font_);
    for (const Entry& entry : entries)
        list_.AddString(entry.name);
    list_.SetCurSel(entries.empty() ? -1 : 0);
    return true;
}

bool CExternalDevicesPage::WriteIncomingBluetoothPort(const std::wstring& port) {
    incomingPortWritten = external_devices::WriteIncomingBluetoothPort(port);
    return incomingPortWritten;
}

// The result is that of opening the driver. Whether the RD8000's registry key was written is kept
// separately in incomingPortWritten, and the opening is tried either way.
bool CExternalDevicesPage::ConnectDevice(const std::wstring& name, const std::wstring& port, int baudIndex) {
    ui::WaitCursor wait;
    // The RD8000 connects to the handheld's incoming port; no Bluetooth service here opens a driver
    // on it, so its driver is reopened on that port like the others' (a replugged device reads again).
    if (name == external_devices::kRD8000)
        WriteIncomingBluetoothPort(port);
    return external_devices::OpenDriver(drivers, name, port, baudIndex);
}

void CExternalDevicesPage::CloseDevice(const std::wstring& name) {
    ui::WaitCursor wait;
    external_devices::CloseDriver(drivers, name);
}

void CExternalDevicesPage::OnConnect() {
    CConnectDeviceDlg dialog(this);
    const int selected = list_.GetCurSel();
    // The selected device is offered for reconnecting; without a selection the dialog starts from
    // its own defaults.
    if (selected >= 0 && selected < static_cast<int>(entries.size())) {
        dialog.deviceName = entries[selected].name;
        dialog.portName = entries[selected].port;
        dialog.baudIndex = entries[selected].baudIndex;
    }
    dialog.DoModal(); // no Cancel: the fields count however it was closed
    if (dialog.deviceName == external_devices::kNone)
        return;
    // Looks the kind up by name, since the user may have chosen another one than the selected row.
    // The iterator stays valid because ConnectDevice does not touch entries.
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&dialog](const Entry& e) { return e.name == dialog.deviceName; });
    if (ConnectDevice(dialog.deviceName, dialog.portName, dialog.baudIndex)) {
        // OpenDriver opens the rangefinder at index 0 whatever is passed, so the entry records
        // that rate.
        const int baudIndex = dialog.deviceName == external_devices::kRangefinder ? 0 : dialog.baudIndex;
        if (entry != entries.end()) {
            entry->port = dialog.portName;
            entry->baudIndex = baudIndex;
        } else {
            entries.push_back({dialog.deviceName, dialog.portName, baudIndex});
            list_.SetCurSel(list_.AddString(dialog.deviceName));
        }
        return;
    }
    ui::MessageBoxById(IDS_CANNOT_CONNECT_EXTERNAL_DEVICE);
    // The failed attempt has already closed the kind's driver, so an entry from an earlier
    // connection no longer holds and is removed.
    if (entry != entries.end()) {
        // The row number is worked out before erase, which invalidates the iterator.
        list_.DeleteString(static_cast<int>(entry - entries.begin()));
        entries.erase(entry);
        // Selects the last row; when the list is now empty this is -1, no selection.
        list_.SetCurSel(list_.GetCount() - 1);
    }
}

void CExternalDevicesPage::OnDisconnect() {
    const int selected = list_.GetCurSel();
    if (selected < 0 || selected >= static_cast<int>(entries.size()))
        return;
    // Copied because erase removes the entry, and CloseDevice still needs the name afterwards.
    const std::wstring name = entries[selected].name;
    entries.erase(entries.begin() + selected);
    list_.DeleteString(selected);
    list_.SetCurSel(list_.GetCount() - 1);
    CloseDevice(name);
}
