/*
 * Drives one button from two things, the selected row and a set of connection flags. ReadLinkState
 * raises the flags from the receiver's answers when the dialog opens; after that the Run methods
 * change them according to what they sent, and UpdateCaption turns them into the button's text.
 * OnAction picks the Run method by the selected kind. For a network link that is up it
 * disconnects, otherwise it opens the sheet, copies the values back on OK and sends the commands.
 * Receiver calls stay inside the RunReceiverWait lambdas, while controls, sheets and message boxes
 * are used only outside them.
 */
#include "app/config/links/real_time_diff_page.h"

#include "app/config/links/bluetooth_long_range_sheet.h"
#include "app/config/links/dialing_dialog.h"
#include "app/config/links/gsm_config_sheet.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/other_config_sheet.h"
#include "app/config/links/receiver_wait.h"
#include "app/config/links/uhf_config_sheet.h"
#include "app/receiver/gps_com.h"
#include "app/receiver/link_replies.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

#include <cstring>

// The rows are added to the combo box in this order and its selection indexes this table directly,
// so the box must not reorder them.
const BaseReceiverMaker kBaseReceiverMakers[7] = {
    {L"BRENLOW", "BRENLOW"}, {L"LEICA/NOVATEL", "NOVATEL"}, {L"HALVORN", "HALVORN"}, {L"SEPTENTRIO", "SEPTENTRIO"},
    {L"TOPCON", "TOPCON"},   {L"JAVAD", "JAVAD"},           {L"Automatic", ""},
};

namespace {

constexpr int kRover = 1; // SetRtkMode: ROV
constexpr int kGga = 2;   // SetNmeaMessage: the GGA sentence
constexpr int kPortA = 0, kPortB = 1, kPortE = 4;
constexpr float kGgaPeriod = 5.0f;
constexpr int kModemOnLine = 5;
constexpr int kAnyOtherKind = 7; // AddBluetoothNetwork: not 2, so the second field reads H

// Indexed by Kind, so the order must follow the enum. Long range has to stay last: without it
// ReadLinkState lists just the first four.
const wchar_t* const kKindTexts[] = {L"UHF Radio", L"GSM (CSD) Modem", L"Network Connection", L"Other External Device",
                                     L"Bluetooth Long Range"};

// Only the value 1 counts as up, so a zeroed reply reads as not connected.
bool LongRangeUp(const BluetoothStatusReply& reply) {
    return reply.devices[2].flag == 1; // the record's last byte
}

} // namespace

CRealTimeDiffPage::CRealTimeDiffPage() : ui::PropertyPage(IDD_REAL_TIME_DIFF_PAGE) {
    // Clicking the button moves the focus to it; handing it back lets the arrow keys go on
    // choosing a kind.
    OnCommand(IDC_LINK_ACTION, [this] {
        OnAction();
        list_.SetFocus();
    });
    OnNotify(IDC_LINK_LIST, ui::Notify::ItemChanged, [this] { UpdateCaption(); });
    OnNotify(IDC_LINK_LIST, ui::Notify::RowClick, [this] { UpdateCaption(); });
    OnNotify(IDC_LINK_LIST, ui::Notify::ItemActivate, [this] {
        OnAction();
        list_.SetFocus();
    });
}

bool CRealTimeDiffPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Attach(IDC_LINK_LIST, list_);
    Attach(IDC_LINK_BASE_TYPE, makers_);
    if (list_.GetColumnCount() == 0)
        list_.InsertColumn(0, L"", list_.GetClientRect().Width() - 4); // no horizontal scroll bar
    // Comes last because it fills both controls attached above.
    ReadLinkState();
    return true;
}

// Works in two steps: one wait gathers the answers into locals, then the controls and flags are
// set from them. With no receiver, or when a query fails, the flags concerned keep the values they
// had before.
void CRealTimeDiffPage::ReadLinkState() {
    int model = 0;
    bool modemRead = false, mountPointRead = false, stateRead = false, makerRead = false;
    int protocol = 0, modemState = 0;
    std::wstring mountPoint;
    BluetoothStatusReply state{};
    std::string maker;
    uint8_t makerFlag = 0;
    if (receiver != nullptr) {
        RunReceiverWait([&] {
            // Asked first, since the answer decides whether the Bluetooth state is queried below
            // and whether the fifth row is listed. The flag is only ever raised here, so a 1 set
            // by the caller stands.
            if (receiver->QueryReceiverId(model, 1) && (model == 9 || model == 10))
                longRangeAvailable = 1;
            modemRead = receiver->QueryModemSignal(protocol, modemState);
            // The mount point is needed just to tell NTRIP from direct IP, so it is read only when
            // a network connection is on line.
            if (modemRead && modemState == kModemOnLine && protocol == 1)
                mountPointRead = receiver->QueryMountPoint(mountPoint);
            if (longRangeAvailable) {
                state = BluetoothStatusReply{}; // zeroed first
                stateRead = receiver->QueryBluetoothState(state);
            }
            makerRead = receiver->QueryReferenceReceiver(maker, makerFlag);
        });
    }

    list_.DeleteAllItems();
    const int kinds = longRangeAvailable ? 5 : 4;
    for (int kind = 0; kind < kinds; ++kind) {
        const int row = list_.InsertItem(kind, kKindTexts[kind]);
        // The kind travels as item data, so SelectedKind and SelectKind do not depend on row
        // numbers.
        list_.SetItemData(row, kind);
    }
    SelectKind(kUhf);

    // Protocol 0 is a GSM call, 1 a network connection. A network connection counts as direct IP
    // until a real mount point is found: with "BASE1" the result is ntripConnected 1,
    // directIpConnected 0, ntripMode 1; with "OFF", an empty name or a failed read it is 0, 1, 0.
    if (modemRead && modemState == kModemOnLine) {
        if (protocol == 0) {
            gsmConnected = 1;
        } else if (protocol == 1) {
            directIpConnected = 1;
            ntripMode = 0;
            if (mountPointRead && !mountPoint.empty() && mountPoint != L"OFF") {
                ntripConnected = 1;
                directIpConnected = 0;
                ntripMode = 1;
            }
        }
    }
    if (gsmConnected)
        SelectKind(kGsm);
    else if (ntripConnected || directIpConnected)
        SelectKind(kNetwork);
    if (longRangeAvailable && stateRead && LongRangeUp(state)) {
        longRangeConnected = 1;
        SelectKind(kLongRange);
    }

    makers_.ResetContent();
    for (const BaseReceiverMaker& m : kBaseReceiverMakers)
        makers_.AddString(m.text);
    // Flag 0 means automatic whatever the maker string says, and picks the row with the empty
    // code. Flag 1 with "NOVATEL" gives row 1. An unknown maker gives -1, no selection, and OnOK
    // then sends nothing.
    if (makerRead) {
        int chosen = -1;
        for (int i = 0; i < 7; ++i)
            if (makerFlag == 0 ? kBaseReceiverMakers[i].code[0] == '\0' : maker == kBaseReceiverMakers[i].code)
                chosen = i;
        makers_.SetCurSel(chosen);
    }
    UpdateCaption();
}

// A kind that is not listed, such as long range on a receiver without it, leaves the selection as
// it was.
void CRealTimeDiffPage::SelectKind(int kind) {
    for (int row = 0; row < list_.GetItemCount(); ++row)
        if (list_.GetItemData(row) == kind) {
            list_.SetSelected(row, true);
            list_.SetFocusedRow(row);
        }
    UpdateCaption();
}

int CRealTimeDiffPage::SelectedKind() const {
    const int row = list_.GetNextSelected(-1);
    return row < 0 ? -1 : static_cast<int>(list_.GetItemData(row));
}

// UHF, the serial device and an empty selection have no connection flag and share the default
// text.
void CRealTimeDiffPage::UpdateCaption() {
    const wchar_t* caption = L"Settings...";
    switch (SelectedKind()) {
    case kGsm:
        caption = gsmConnected ? L"Hang Up" : L"Dial...";
        break;
    case kNetwork:
        caption = ntripConnected || directIpConnected ? L"Disconnect" : L"Connect...";
        break;
    case kLongRange:
        caption = longRangeConnected ? L"Disconnect" : L"Connect...";
        break;
    default:
        break;
    }
    if (ui::Control* button = Item(IDC_LINK_ACTION))
        button->SetText(caption);
}

// The Run methods return early in many places after changing flags, so the caption is refreshed
// once here instead of in each of them.
void CRealTimeDiffPage::OnAction() {
    switch (SelectedKind()) {
    case kUhf:
        RunUhf();
        break;
    case kGsm:
        RunGsm();
        break;
    case kNetwork:
        RunNetwork();
        break;
    case kOther:
        RunOther();
        break;
    case kLongRange:
        RunLongRange();
        break;
    default:
        break;
    }
    UpdateCaption();
}

void CRealTimeDiffPage::RunUhf() {
    // The 1 marks the rover: the sheet then works out the rover's radio port and shows the first
    // of the receiver's two frequency columns.
    CUhfConfigSheet sheet(receiver, externalReceiver, ui::LoadString(IDS_UHF_RADIO_SETTINGS), 1, this);
    if (sheet.DoModal() != ui::IdOk)
        return;
    RunReceiverWait([&] { receiver->SetRtkMode(kRover); });
}

void CRealTimeDiffPage::RunGsm() {
    if (receiver == nullptr)
        return;
    bool hungUp = false;
    RunReceiverWait([&] {
        // Read from the receiver only while no number is held, so a number entered earlier in the
        // sheet is not overwritten. The PIN is cut to 9 characters and the number to 20.
        if (gsmPhone.empty()) {
            std::wstring pin, phone;
            if (receiver->QueryModemSettings(pin, phone)) {
                gsmPin = pin.substr(0, 9);
                gsmPhone = phone.substr(0, 20);
            }
        }
        // What ends a call on the receiver is not known: this operation fails in every driver, and the
        // button then changes nothing.
        if (gsmConnected)
            hungUp = receiver->Reserved113() != 0;
    });
    if (gsmConnected) {
        if (hungUp)
            gsmConnected = 0;
        return;
    }

    CGsmConfigSheet sheet(receiver, IDS_GSM_MODEM_SETTINGS, CGsmConfigSheet::kRover, this);
    sheet.pin = gsmPin;
    sheet.phone = gsmPhone;
    sheet.pinShown = externalReceiver ? 1 : 0;
    if (sheet.DoModal() != ui::IdOk)
        return;
    // The commands below turn both kinds of network link off, so their flags go down whether or
    // not the call then succeeds.
    ntripConnected = 0;
    directIpConnected = 0;
    gsmPin = sheet.pin;
    gsmPhone = sheet.phone;
    bool dialing = false;
    // The network streams and the GGA output (third argument 0 is off) are stopped before the
    // modem is switched to CSD and initialised. The number has to be set before auto-dial is
    // started.
    RunReceiverWait([&] {
        receiver->SetRtkMode(kRover);
        receiver->DirectIpOff();
        receiver->MountPointOff();
        receiver->SetNmeaMessage(kPortE, kGga, 0, kGgaPeriod);
        receiver->SetModemCsd();
        receiver->InitModem();
        if (!gsmPhone.empty()) {
            receiver->SetModemGsm(gsmPin, gsmPhone);
            dialing = receiver->SetModemAutoDial();
        }
    });
    // Without a number the modem has been set up but nothing was dialled, so there is no failure
    // to report.
    if (gsmPhone.empty())
        return;
    if (!dialing) {
        gsmConnected = 0;
        ui::MessageBoxById(IDS_UNABLE_TO_DIAL);
        return;
    }
    // An accepted auto-dial only starts the call. The state the dialog ends with tells whether it
    // came up; any value but 5 counts as a failure.
    CDialingDialog dialog(receiver, this);
    dialog.name = gsmPhone;
    dialog.DoModal();
    if (dialog.state == kModemOnLine) {
        gsmConnected = 1;
    } else {
        gsmConnected = 0;
        ui::MessageBoxById(IDS_UNABLE_TO_DIAL);
    }
}

void CRealTimeDiffPage::RunNetwork() {
    if (receiver == nullptr)
        return;
    if (ntripConnected || directIpConnected) {
        bool off = false;
        RunReceiverWait([&] {
            // ntripMode tells which of the two links is up, because it is set together with the
            // flags. For NTRIP the position output is stopped before the mount point is released.
            if (ntripMode) {
                receiver->SetNmeaMessage(kPortE, kGga, 0, kGgaPeriod);
                off = receiver->MountPointOff();
            } else {
                off = receiver->DirectIpOff();
            }
        });
        // If the command fails the flags stay up, so the button still reads "Disconnect" and can
        // be pressed again.
        if (off)
            ntripConnected = directIpConnected = 0;
        return;
    }

    // Fetches defaults for the sheet, only for groups whose key field is still empty, so values
    // from an earlier OK survive. Only the current mode's server is read: the caster and mount
    // point for NTRIP, otherwise the host and port.
    RunReceiverWait([&] {
        if (externalReceiver && gprsAccessPoint.empty()) {
            std::wstring pin, apn, user, password;
            if (receiver->QueryModemGprs(pin, apn, user, password)) {
                gprsPin = pin.substr(0, 9);
                gprsAccessPoint = apn.substr(0, 32);
                gprsUser = user.substr(0, 32);
                gprsPassword = password.substr(0, 32);
            }
        }
        if (ntripMode) {
            if (ntripAddress.empty()) {
                std::wstring host, user, password;
                int port = 0;
                if (receiver->QueryNtrip(host, port, user, password)) {
                    ntripAddress = host, ntripPort = port, ntripUser = user, ntripPassword = password;
                }
            }
            if (ntripMountPoint.empty()) {
                std::wstring mountPoint;
                // "OFF" is what the receiver reports when no mount point is set, so it must not be
                // offered as a name.
                if (receiver->QueryMountPoint(mountPoint) && mountPoint != L"OFF")
                    ntripMountPoint = mountPoint.substr(0, 100);
            }
        } else if (ipAddress.empty()) {
            std::wstring host;
            int port = 0;
            if (receiver->QueryDirectIpShort(host, port))
                ipAddress = host, ipPort = port;
        }
    });

    CNetworkConfigSheet sheet(receiver, ntripMode, externalReceiver, ui::LoadString(IDS_NETWORK_SETTINGS),
                              CNetworkConfigSheet::kRover, this);
    sheet.gprsPin = gprsPin, sheet.gprsAccessPoint = gprsAccessPoint;
    sheet.gprsLogin = gprsUser, sheet.gprsPassword = gprsPassword;
    sheet.ntripHost = ntripAddress, sheet.ntripPort = ntripPort;
    sheet.ntripLogin = ntripUser, sheet.ntripPassword = ntripPassword, sheet.ntripMountPoint = ntripMountPoint;
    sheet.ipHost = ipAddress, sheet.ipPort = ipPort;
    if (sheet.DoModal() != ui::IdOk)
        return;
    // Copied back only after OK, so Cancel leaves the page's values untouched.
    gprsPin = sheet.gprsPin, gprsAccessPoint = sheet.gprsAccessPoint;
    gprsUser = sheet.gprsLogin, gprsPassword = sheet.gprsPassword;
    ntripAddress = sheet.ntripHost, ntripPort = sheet.ntripPort;
    ntripUser = sheet.ntripLogin, ntripPassword = sheet.ntripPassword, ntripMountPoint = sheet.ntripMountPoint;
    ipAddress = sheet.ipHost, ipPort = sheet.ipPort;
    ntripMode = sheet.mode;
    const bool sendPosition = sheet.sendPosition != 0;
    const bool resend = sheet.modePage.resend;
    gsmConnected = 0;

    bool connected = false, attempted = false;
    // A return inside this lambda ends the command sequence, not the method. attempted then stays
    // false, and the code after the wait changes no flag and shows no message, although the rover
    // mode and modem commands have already gone out.
    RunReceiverWait([&] {
        receiver->SetRtkMode(kRover);
        receiver->SetBrd(resend);
        receiver->Reserved113();
        receiver->SetModemGprs(0);
        receiver->InitModem();
        if (externalReceiver && !gprsAccessPoint.empty())
            receiver->SetModemGprsAccess(gprsPin, gprsAccessPoint, gprsUser, gprsPassword);
        if (ntripMode) {
            // The caster is sent only when both address and port are given. A mount point alone is
            // still tried below.
            if (!ntripAddress.empty() && ntripPort != 0)
                receiver->SetNtrip(ntripAddress, ntripPort, ntripUser, ntripPassword, 0);
            if (ntripMountPoint.empty())
                return;
            attempted = true;
            // The position output starts before the mount point is requested, since casters that
            // compute a virtual station need the rover's position. If the connection fails it is
            // switched off again.
            receiver->SetNmeaMessage(kPortE, kGga, sendPosition ? 1 : 0, kGgaPeriod);
            connected = receiver->SetMountPoint(ntripMountPoint);
            if (!connected && sendPosition)
                receiver->SetNmeaMessage(kPortE, kGga, 0, kGgaPeriod);
        } else {
            if (ipAddress.empty() || ipPort == 0)
                return;
            attempted = true;
            connected = receiver->SetDirectIp(ipAddress, ipPort);
        }
    });
    if (!attempted)
        return;
    // At most one flag ends up set: a successful connection with ntripMode 1 gives 1 and 0, with
    // ntripMode 0 it gives 0 and 1, and a failed one clears both.
    ntripConnected = connected && ntripMode ? 1 : 0;
    directIpConnected = connected && !ntripMode ? 1 : 0;
    if (!connected)
        ui::MessageBoxById(IDS_UNABLE_TO_CONNECT);
}

void CRealTimeDiffPage::RunOther() {
    if (receiver == nullptr)
        return;
    const int port = externalReceiver ? kPortA : kPortB;
    int baudCode = 0;
    bool answered = false;
    RunReceiverWait([&] { answered = receiver->QueryPortSettings(port, baudCode); });
    COtherConfigSheet sheet(receiver, IDS_SERIAL_PORT_SETTINGS, this);
    if (answered) {
        sheet.port = L"COM5";
        // The receiver's baud code is used as the list index, and the chosen index goes back as
        // the code, so the sheet's baud list must keep the order of the codes.
        sheet.baudIndex = baudCode;
    }
    if (sheet.DoModal() != ui::IdOk)
        return;
    gsmConnected = ntripConnected = directIpConnected = 0;
    const std::wstring chosenPort = sheet.port;
    const int chosenBaud = sheet.baudIndex;
    RunReceiverWait([&] {
        receiver->SetRtkMode(kRover);
        // No port or no baud rate chosen: nothing the receiver could be told.
        if (!IsSendablePortChoice(chosenPort, chosenBaud))
            return;
        // An external receiver always gets the baud rate on port A, whatever port name was chosen.
        // Otherwise COM5 and COM3 stand for port B, and any other name is passed on as a Bluetooth
        // port without the baud rate. For example, "COM5" with index 3 sends SetPortSettings(1, 3,
        // 0).
        if (externalReceiver)
            receiver->SetPortSettings(kPortA, chosenBaud, 2);
        else if (chosenPort == L"COM5" || chosenPort == L"COM3")
            receiver->SetPortSettings(kPortB, chosenBaud, 0);
        else
            receiver->SetBluetoothPort(chosenPort);
    });
}

void CRealTimeDiffPage::QueryLongRangeState() {
    BluetoothStatusReply state;
    state = BluetoothStatusReply{}; // zeroed first
    bool read = false;
    RunReceiverWait([&] { read = receiver->QueryBluetoothState(state); });
    // A failed read counts as not connected, so the button offers "Connect..." again.
    longRangeConnected = read && LongRangeUp(state) ? 1 : 0;
}

void CRealTimeDiffPage::RunLongRange() {
    if (receiver == nullptr)
        return;
    // An existing link is dropped before the sheet opens, and Cancel does not bring it back.
    if (longRangeConnected)
        RunReceiverWait([&] { receiver->ClearBluetoothNetwork(); });
    CBluetoothLongRangeSheet sheet(receiver, IDS_CHOOSE_BLUETOOTH_CONNECTION, this);
    sheet.page.listText = longRangeDevices;
    sheet.page.chosen = lastLongRangeDevice;
    if (sheet.DoModal() == ui::IdOk) {
        longRangeDevices = sheet.page.listText;
        lastLongRangeDevice = sheet.page.chosen;
        const std::wstring chosen = lastLongRangeDevice;
        RunReceiverWait([&] { receiver->AddBluetoothNetwork(chosen, kAnyOtherKind, L""); });
    }
    // Runs after Cancel too, as the link may have been dropped above. The flag comes from the
    // receiver's state, not from the result of the commands.
    QueryLongRangeState();
}

void CRealTimeDiffPage::OnOK() {
    const int chosen = makers_.GetCurSel();
    // With no maker selected nothing is sent and the receiver keeps its setting.
    if (receiver != nullptr && chosen >= 0 && chosen < 7) {
        const std::string code = kBaseReceiverMakers[chosen].code;
        RunReceiverWait([&] { receiver->SetReferenceReceiver(code, code.empty() ? 0 : 1); });
    }
    ui::PropertyPage::OnOK();
}
