/*
 * Holds the base station's link, correction format and station id pages, each of which edits its
 * own public members. On the link page the settings button first saves the selection, then opens
 * the modal sheet of that link kind, filled from the members. OK copies the sheet's values back,
 * and the modem and serial port sheets are followed by a command when a receiver is present.
 * Queries and commands made here run inside RunReceiverWait.
 */
#include "app/config/base_link_pages.h"

#include "app/config/base_config_resources.h"
#include "app/config/links/gsm_config_sheet.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/other_config_sheet.h"
#include "app/config/links/receiver_wait.h"
#include "app/config/links/uhf_config_sheet.h"
#include "app/forms/keyboard_tap.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"

namespace {

constexpr int kPortA = 0, kPortB = 1;
constexpr int kFlowOn = 0, kNoFlowSwitch = 2; // SetPortSettings: ",ON" or no suffix
constexpr int kNoBaudAnswer = 5;              // 9600, as a port the receiver does not tell

// Models 9 and 10 are offered a fifth link kind and a ninth format.
bool HasLongRangeRadio(int model) {
    return model == 9 || model == 10;
}

// The position is the link kind, kept as item data and in linkKind, so the order must not change.
// The entry only some models offer has to stay last.
const wchar_t* const kLinkTexts[] = {L"UHF Radio", L"GSM (CSD) Modem", L"Network Connection", L"Other External Device",
                                     L"Bluetooth Long Range"};

// The position is the format number that `format` holds and MaximumStationId tests; a new entry in
// the middle would shift both.
const wchar_t* const kFormatTexts[] = {
    L"ORBA super compact", L"ORBA compact",    L"ORBA",    L"CMR+", L"CMR", L"RTCM 2.3(RTK)",
    L"RTCM 2.3(DGPS)",     L"RTCM  3.0 & 3.1", L"RTCM 3.2"};

} // namespace

// --- data link --------------------------------------------------------------------------------------

CGpsBaseDataLinkPage::CGpsBaseDataLinkPage(ReceiverAccess receiver)
    : ui::PropertyPage(IDD_BASE_LINK_PAGE), receiver_(std::move(receiver)) {
    OnCommand(IDC_BASE_LINK_SETTINGS, [this] { OnSettings(); });
}

bool CGpsBaseDataLinkPage::OnInitDialog() {
    Attach(IDC_BASE_LINK_LIST, list_);
    OnNotify(IDC_BASE_LINK_LIST, ui::Notify::SelChange, [this] { UpdateButton(); });
    const int model = CachedReceiverModel(receiver_);
    const int kinds = HasLongRangeRadio(model) ? 5 : 4;
    for (int kind = 0; kind < kinds; ++kind)
        list_.SetItemData(list_.AddString(kLinkTexts[kind]), kind);
    // A kind this model does not offer, such as the long-range link, selects the first entry.
    // linkKind itself changes only at the next saving exchange.
    int selected = 0;
    for (int i = 0; i < list_.GetCount(); ++i)
        if (list_.GetItemData(i) == linkKind)
            selected = i;
    list_.SetCurSel(selected);
    ui::PropertyPage::OnInitDialog();
    // Selecting by code sends no selection notice, so the button's first state is set here.
    UpdateButton();
    return true;
}

void CGpsBaseDataLinkPage::DoDataExchange(ui::DataExchange& dx) {
    // Only saving is handled, as OnInitDialog makes the selection itself. With nothing selected
    // linkKind stays as it was.
    if (!dx.Saving())
        return;
    const int selected = list_.GetCurSel();
    if (selected >= 0)
        linkKind = static_cast<int>(list_.GetItemData(selected));
}

void CGpsBaseDataLinkPage::UpdateButton() {
    const int selected = list_.GetCurSel();
    // Taken from the list because linkKind lags behind the selection until the data is saved.
    const int kind = selected >= 0 ? static_cast<int>(list_.GetItemData(selected)) : linkKind;
    // A long-range link has nothing to set; an internal receiver's modem takes no PIN from here.
    const bool shown = kind != kLongRange && !(kind == kGsm && !externalReceiver);
    if (ui::Control* button = Item(IDC_BASE_LINK_SETTINGS))
        button->Show(shown);
}

void CGpsBaseDataLinkPage::OnSettings() {
    // Brings linkKind up to the current selection; the switch below would otherwise open the sheet
    // of the previous kind.
    if (!UpdateData(true))
        return;
    GpsCom* receiver = Receiver();
    switch (linkKind) {
    case kUhf:
        RunUhf(receiver);
        break;
    case kGsm:
        RunGsm(receiver);
        break;
    case kNetwork:
        RunNetwork(receiver);
        break;
    case kOther:
        RunOther(receiver);
        break;
    default:
        break;
    }
}

void CGpsBaseDataLinkPage::RunUhf(GpsCom* receiver) {
    CUhfConfigSheet sheet(receiver, externalReceiver, ui::LoadString(IDS_UHF_RADIO_SETTINGS), 0, this);
    sheet.radioType = uhfRadioType;
    if (sheet.DoModal() == ui::IdOk)
        uhfRadioType = sheet.radioType;
}

void CGpsBaseDataLinkPage::RunGsm(GpsCom* receiver) {
    // The receiver is asked only when no PIN is known here. An answer is stored before the sheet
    // opens, so it stays even if the user cancels.
    if (gsmPin.empty() && receiver != nullptr) {
        std::wstring pin, phone;
        bool answered = false;
        // The lambda writes to locals that are read on the next line, so this relies on the wait
        // returning only after the lambda has finished.
        RunReceiverWait([&] { answered = receiver->QueryModemSettings(pin, phone); });
        if (answered)
            gsmPin = pin.substr(0, 9); // a base only answers calls: its number is not used
    }
    CGsmConfigSheet sheet(receiver, IDS_GSM_MODEM_SETTINGS, CGsmConfigSheet::kBase, this);
    sheet.pin = gsmPin;
    sheet.phone.clear();
    sheet.pinShown = externalReceiver ? 1 : 0;
    if (sheet.DoModal() != ui::IdOk)
        return;
    gsmPin = sheet.pin;
    // An empty PIN is not sent, which leaves the modem's own setting alone. The empty second
    // argument is the phone number.
    if (!gsmPin.empty() && receiver != nullptr)
        RunReceiverWait([&] { receiver->SetModemGsm(gsmPin, L""); });
}

void CGpsBaseDataLinkPage::RunNetwork(GpsCom* receiver) {
    CNetworkConfigSheet sheet(receiver, networkProtocol, externalReceiver, ui::LoadString(IDS_NETWORK_SETTINGS),
                              CNetworkConfigSheet::kBase, this);
    // gsmPin serves both this sheet and the modem sheet, so a PIN changed in one appears in the
    // other. A new field needs a line here and one after OK, or its edit is lost.
    sheet.gprsPin = gsmPin;
    sheet.gprsAccessPoint = gprsAccessPoint;
    sheet.gprsLogin = gprsUser;
    sheet.gprsPassword = gprsPassword;
    sheet.ipHost = ipAddress;
    sheet.ipPort = ipPort;
    sheet.ntripHost = ntripAddress;
    sheet.ntripPort = ntripPort;
    sheet.ntripLogin = ntripUser;
    sheet.ntripPassword = ntripPassword;
    sheet.ntripMountPoint = ntripMountPoint;
    if (sheet.DoModal() != ui::IdOk)
        return;
    // The protocol goes in through the constructor and comes back as `mode`. After a cancel no
    // member has been touched.
    networkProtocol = sheet.mode;
    gsmPin = sheet.gprsPin;
    gprsAccessPoint = sheet.gprsAccessPoint;
    gprsUser = sheet.gprsLogin;
    gprsPassword = sheet.gprsPassword;
    ipAddress = sheet.ipHost;
    ipPort = sheet.ipPort;
    ntripAddress = sheet.ntripHost;
    ntripPort = sheet.ntripPort;
    ntripUser = sheet.ntripLogin;
    ntripPassword = sheet.ntripPassword;
    ntripMountPoint = sheet.ntripMountPoint;
}

void CGpsBaseDataLinkPage::RunOther(GpsCom* receiver) {
    // The default is written to the member, so COM5 remains the port even when the sheet is
    // cancelled.
    if (externalPort.empty())
        externalPort = L"COM5";
    // The port the device feeds: A of an external receiver, B of the handheld's own.
    const int feedingPort = externalReceiver ? kPortA : kPortB;
    int baudCode = kNoBaudAnswer;
    // The sheet opens with the rate the receiver reports; without a receiver or an answer it shows
    // the 9600 entry.
    if (receiver != nullptr) {
        int answer = 0;
        bool answered = false;
        RunReceiverWait([&] { answered = receiver->QueryPortSettings(feedingPort, answer); });
        if (answered)
            baudCode = answer;
    }
    COtherConfigSheet sheet(receiver, IDS_SERIAL_PORT_SETTINGS, this);
    sheet.port = externalPort;
    sheet.baudIndex = baudCode;
    if (sheet.DoModal() != ui::IdOk)
        return;
    externalPort = sheet.port;
    const int chosenBaud = sheet.baudIndex;
    if (receiver == nullptr || !IsSendablePortChoice(externalPort, chosenBaud))
        return;
    // An external receiver gets the rate on port A whatever port name was chosen. The handheld's
    // own receiver takes COM5 as port B with flow control on; another port name goes to
    // SetBluetoothPort, where the chosen rate plays no part.
    RunReceiverWait([&] {
        if (externalReceiver)
            receiver->SetPortSettings(kPortA, chosenBaud, kNoFlowSwitch);
        else if (externalPort == L"COM5")
            receiver->SetPortSettings(kPortB, chosenBaud, kFlowOn);
        else
            receiver->SetBluetoothPort(externalPort);
    });
}

// --- format -------------------------------------------------------------------------------------------

CGpsBaseFormatPage::CGpsBaseFormatPage(ReceiverAccess receiver)
    : ui::PropertyPage(IDD_BASE_FORMAT_PAGE), receiver_(std::move(receiver)) {}

// Depends on the position in kFormatTexts: the two RTCM 2.3 entries (5 and 6) allow 1023, the two
// CMR entries (3 and 4) 31, and the rest 4095.
int CGpsBaseFormatPage::MaximumStationId(int format) {
    if (format == 5 || format == 6)
        return 1023;
    if (format == 3 || format == 4)
        return 31;
    return 4095;
}

bool CGpsBaseFormatPage::OnInitDialog() {
    Attach(IDC_BASE_FORMAT_LIST, list_);
    // Eight formats leave out the last text, RTCM 3.2; the numbers of the others are the same for
    // each model.
    const int formats = HasLongRangeRadio(CachedReceiverModel(receiver_)) ? 9 : 8;
    for (int i = 0; i < formats; ++i)
        list_.AddString(kFormatTexts[i]);
    return ui::PropertyPage::OnInitDialog();
}

void CGpsBaseFormatPage::DoDataExchange(ui::DataExchange& dx) {
    if (!dx.Saving()) {
        list_.SetCurSel(format); // a format the list does not offer shows no selection
        return;
    }
    // Left without a choice, the page keeps the format it was given rather than none.
    const int selected = list_.GetCurSel();
    if (selected >= 0)
        format = selected;
}

// --- station id ---------------------------------------------------------------------------------------

bool CGpsBaseIdPage::keyboardOpen_ = false;

CGpsBaseIdPage::CGpsBaseIdPage() : ui::PropertyPage(IDD_BASE_STATION_PAGE) {}

bool CGpsBaseIdPage::OnInitDialog() {
    Attach(IDC_BASE_STATION_ID, edit_);
    ShowInputPanelOnFocus(*this, IDC_BASE_STATION_ID);
    return ui::PropertyPage::OnInitDialog();
}

void CGpsBaseIdPage::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, IDC_BASE_STATION_ID, stationId);
}

bool CGpsBaseIdPage::PreTranslateInput(const ui::InputEvent& event) {
    // keyboardOpen_ is static, so the open state is shared by all instances of the page. A tap
    // that opens the keyboard goes no further than here.
    if (OpenKeyboardOnTap(event, edit_, keyboardOpen_)) {
        edit_.SetFocus();
        return true;
    }
    return ui::PropertyPage::PreTranslateInput(event);
}
