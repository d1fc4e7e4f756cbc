/*
 * Lets the user choose the receiver and connects it when the page is left. OnInitDialog fills the
 * port and device lists from the remembered settings, and the button handlers change the choice
 * and enable the controls that fit it. OnKillActive turns the choice into a port name or device
 * string, has Connect switch the receiver if that differs from connectedPort, then stores the
 * settings and tells the owner. A failure at any step keeps the user on the page.
 */
#include "app/config/gps_receiver_page.h"

#include "app/config/receiver_config_resources.h"
#include "app/forms/split_string.h"
#include "app/receiver/socket_gps_com.h"
#include "app/receiver/zeb_gps_com.h"
#include "platform/text/format.h"
#include "platform/ui/buttons.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"

CGpsReceiverPage::CGpsReceiverPage() : ui::PropertyPage(IDD_GPS_RECEIVER_PAGE) {
    OnCommand(IDC_RECEIVER_INTERNAL, [this] { OnChooseKind(); });
    OnCommand(IDC_RECEIVER_EXTERNAL, [this] { OnChooseKind(); });
    OnCommand(IDC_RECEIVER_BLUETOOTH, [this] { OnChooseLink(true); });
    OnCommand(IDC_RECEIVER_SERIAL, [this] { OnChooseLink(false); });
    OnCommand(IDC_RECEIVER_ADD, [this] { OnAdd(); });
    OnCommand(IDC_RECEIVER_DELETE, [this] { OnDelete(); });
}

std::unique_ptr<GpsCom> CGpsReceiverPage::MakeDriver(bool bluetooth, int deviceClass) {
    std::unique_ptr<GpsCom> driver;
    if (bluetooth)
        driver = std::make_unique<SocketGpsCom>();
    else
        driver = std::make_unique<ZebGpsCom>();
    // The kind and rate are set before the driver is handed over, so it is configured by the time
    // the owner opens it.
    driver->SetReceiverKind(deviceClass);
    driver->SetNmeaRate(2);
    return driver;
}

void CGpsReceiverPage::DoDataExchange(ui::DataExchange& dx) {
    // The radio group's index is the kind itself: 0 internal, 1 external.
    ui::DdxRadio(dx, IDC_RECEIVER_INTERNAL, receiverKind);
}

bool CGpsReceiverPage::OnInitDialog() {
    Attach(IDC_RECEIVER_PORT, portList_);
    Attach(IDC_RECEIVER_DEVICES, deviceList_);
    OnNotify(IDC_RECEIVER_DEVICES, ui::Notify::SelChange, [this] {
        const int selected = deviceList_.GetCurSel();
        if (selected >= 0)
            selectedDeviceText = deviceList_.GetText(selected);
    });
    ui::PropertyPage::OnInitDialog();

    if (deviceClass != 2)
        if (ui::Control* internal = Item(IDC_RECEIVER_INTERNAL))
            internal->Enable(false);

    for (int port = 0; port <= 9; ++port)
        portList_.AddString(text::Format(L"COM%d", port));
    // A remembered port outside COM0 to COM9 is not found and leaves nothing selected;
    // OnKillActive then refuses to leave while the serial link is chosen.
    portList_.SetCurSel(portList_.FindStringExact(-1, externalComPort));

    // The known devices, then the last used one unless it is listed (in any case)...
    std::vector<std::wstring> known;
    SplitString(known, knownDevices, L';');
    for (const std::wstring& device : known)
        deviceList_.AddString(device);
    if (!bluetoothDevice.empty() && deviceList_.FindStringExact(-1, bluetoothDevice) < 0)
        deviceList_.AddString(bluetoothDevice);
    // ...which is selected only by its exact text: an entry differing in case gets a twin.
    const int listed = deviceList_.GetCount();
    // With "abc" remembered and "ABC" listed, no text matches exactly, so "abc" is added and
    // selected. With nothing remembered, a single listed device is selected, and several leave the
    // choice open.
    int selected = -1;
    for (int i = 0; i < listed && selected < 0; ++i)
        if (deviceList_.GetText(i) == bluetoothDevice)
            selected = i;
    if (selected < 0 && !bluetoothDevice.empty())
        selected = deviceList_.AddString(bluetoothDevice);
    else if (selected < 0 && listed == 1)
        selected = 0;
    deviceList_.SetCurSel(selected);
    if (selected >= 0)
        selectedDeviceText = deviceList_.GetText(selected);

    if (auto* radio = ItemAs<ui::RadioButton>(usesBluetooth ? IDC_RECEIVER_BLUETOOTH : IDC_RECEIVER_SERIAL))
        radio->SetCheck(1);
    UpdateControls();
    return true;
}

// The link buttons need an external receiver; beyond that, either the device controls or the port
// controls are enabled, never both.
void CGpsReceiverPage::UpdateControls() {
    const bool external = receiverKind == 1;
    for (int id : {IDC_RECEIVER_BLUETOOTH, IDC_RECEIVER_SERIAL})
        if (ui::Control* control = Item(id))
            control->Enable(external);
    for (int id : {IDC_RECEIVER_DEVICES_LABEL, IDC_RECEIVER_DEVICES, IDC_RECEIVER_ADD, IDC_RECEIVER_DELETE})
        if (ui::Control* control = Item(id))
            control->Enable(external && usesBluetooth);
    for (int id : {IDC_RECEIVER_PORT_LABEL, IDC_RECEIVER_PORT})
        if (ui::Control* control = Item(id))
            control->Enable(external && !usesBluetooth);
}

void CGpsReceiverPage::OnChooseKind() {
    auto* external = ItemAs<ui::RadioButton>(IDC_RECEIVER_EXTERNAL);
    receiverKind = external && external->GetCheck() == 1 ? 1 : 0;
    UpdateControls();
}

void CGpsReceiverPage::OnChooseLink(bool bluetooth) {
    usesBluetooth = bluetooth ? 1 : 0;
    UpdateControls();
    if (!bluetooth)
        portList_.SetFocus();
}

std::vector<std::wstring> CGpsReceiverPage::ListedDevices() const {
    std::vector<std::wstring> texts;
    for (int i = 0; i < deviceList_.GetCount(); ++i)
        texts.push_back(deviceList_.GetText(i));
    return texts;
}

void CGpsReceiverPage::OnAdd() {
    std::wstring chosen;
    if (!scanForDevice || !scanForDevice(ListedDevices(), chosen) || chosen.empty())
        return;
    // The index comes from AddString, so the selection is right wherever the list puts the new
    // text.
    const int index = deviceList_.AddString(chosen);
    deviceList_.SetCurSel(index);
    selectedDeviceText = chosen;
}

void CGpsReceiverPage::OnDelete() {
    const int selected = deviceList_.GetCurSel();
    if (selected < 0)
        return;
    deviceList_.DeleteString(selected);
    // The entry above the deleted one is selected: deleting index 2 selects 1, deleting 0 selects
    // the new first entry. An emptied list gets no selection and an empty text.
    const int next = selected > 0 ? selected - 1 : 0;
    deviceList_.SetCurSel(deviceList_.GetCount() > 0 ? next : -1);
    selectedDeviceText = deviceList_.GetCount() > 0 ? deviceList_.GetText(next) : std::wstring();
}

bool CGpsReceiverPage::Connect(const std::wstring& port, bool bluetooth) {
    std::unique_ptr<GpsCom> driver = makeDriver ? makeDriver(bluetooth) : MakeDriver(bluetooth, deviceClass);
    // A serial port is opened as "COM3:", while a device string is passed unchanged. connectedPort
    // keeps the name without the colon, so OnKillActive can compare it with the lists.
    const std::wstring openName = bluetooth ? port : port + L":";
    // On the interface thread: the owner's switch stops and restarts the position thread and
    // opens the new driver behind its own wait form.
    return replaceReceiver && driver && replaceReceiver(std::move(driver), openName);
}

bool CGpsReceiverPage::OnKillActive() {
    if (!ui::PropertyPage::OnKillActive())
        return false;
    // usesBluetooth keeps its value while the internal receiver is chosen, so it counts only
    // together with the external kind.
    const bool bluetooth = receiverKind == 1 && usesBluetooth;
    std::wstring port;
    if (receiverKind != 1) {
        port = internalPort;
    } else if (!bluetooth) {
        const int selected = portList_.GetCurSel();
        if (selected >= 0)
            port = portList_.GetLBText(selected);
    } else {
        const int selected = deviceList_.GetCurSel();
        if (selected < 0)
            return false;
        port = deviceList_.GetText(selected);
    }
    if (port.empty())
        return false;

    // Leaving with the same port does not reconnect. After a failure connectedPort is emptied, so
    // the next try connects even on the port used before.
    if (port != connectedPort) {
        if (!Connect(port, bluetooth)) {
            ui::MessageBoxById(IDS_RECEIVER_CANNOT_CONNECT_GPS);
            connectedPort.clear();
            return false;
        }
        connectedPort = port;
        if (receiverSwitched)
            receiverSwitched();
    }
    // The internal port is not stored here, so the last external port and device stay remembered.
    if (receiverKind == 1 && !bluetooth)
        externalComPort = port;
    else if (bluetooth)
        bluetoothDevice = port;

    // Rebuilt from the list box, so additions and deletions are saved only on a successful leave.
    // Two devices A and B give "A;B;".
    knownDevices.clear();
    for (const std::wstring& device : ListedDevices())
        knownDevices += device + L";";
    // Called on each successful leave, not just after a switch, because the other pages' flags
    // follow the kind.
    if (externalChosen)
        externalChosen(receiverKind == 1);
    return true;
}
