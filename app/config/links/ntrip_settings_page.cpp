/*
 * Moves one caster between three places: the sheet's values, the page's controls and the list of
 * remembered casters. OnInitDialog loads the list and fills the controls from the sheet; choosing
 * or deleting a name refills them from a list record through FillFields. OnApply checks the texts
 * and hands over to OnOK, which writes the sheet and saves the list. OnBrowse lends the receiver
 * the typed caster to fetch its station table, then puts the former one back when it is known.
 */
#include "app/config/links/ntrip_settings_page.h"

#include "app/config/link_lists/link_fields.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/link_text.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/ntrip_station_dialog.h"
#include "app/config/links/receiver_wait.h"
#include "app/config/links/server_name_box.h"
#include "app/config/ntrip_station.h"
#include "app/forms/keyboard_tap.h"
#include "app/receiver/gps_com.h"
#include "platform/text/code_page.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/message_box.h"

bool CNtripSettingsPage::keyboardOpen_ = false;

namespace {

constexpr int kTextLimit = 32;
constexpr int kMountPointLimit = 100;
// These are the type values SetNtrip gets. They run opposite to the sheet's Role, where the base
// is 0 and the rover 1, so a role must be translated and not passed on directly.
constexpr int kTypeRover = 0;
constexpr int kTypeBase = 1;

} // namespace

CNtripSettingsPage::CNtripSettingsPage() : ui::PropertyPage(IDD_NTRIP_SETTINGS_PAGE) {
    OnNotify(IDC_NTRIP_NAME, ui::Notify::CloseUp, [this] { OnNameChosen(); });
    // A typed name no longer stands for the chosen record, so Delete stays off until a name is
    // picked from the list again.
    OnNotify(IDC_NTRIP_NAME, ui::Notify::EditChange, [this] {
        if (ui::Control* del = Item(IDC_NTRIP_DEL))
            del->Enable(false);
    });
    OnCommand(IDC_NTRIP_DEL, [this] { OnDelete(); });
    OnCommand(IDC_NTRIP_BROWSE, [this] { OnBrowse(); });
}

CNetworkConfigSheet* CNtripSettingsPage::Sheet() const {
    // The cast gives null when the page sits in another kind of sheet, so callers test the result
    // before using it.
    return dynamic_cast<CNetworkConfigSheet*>(GetSheet());
}

bool CNtripSettingsPage::IsBase() const {
    const CNetworkConfigSheet* sheet = Sheet();
    return sheet != nullptr && sheet->role == CNetworkConfigSheet::kBase;
}

bool CNtripSettingsPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    CNetworkConfigSheet* sheet = Sheet();
    if (sheet == nullptr)
        return true;
    list_.Load(); // a missing or unreadable file leaves the list empty
    Attach(IDC_NTRIP_NAME, nameBox_);
    // In a Windows edit field such a limit holds for typing, not for text set by code, so OnApply
    // and OnOK still cut what they read.
    nameBox_.SetLimitText(kTextLimit);
    for (int id : {IDC_NTRIP_HOST, IDC_NTRIP_LOGIN, IDC_NTRIP_PASSWORD})
        if (auto* edit = ItemAs<ui::Edit>(id))
            edit->SetLimitText(kTextLimit);
    if (auto* edit = ItemAs<ui::Edit>(IDC_NTRIP_MOUNT_POINT))
        edit->SetLimitText(kMountPointLimit);

    // The sheet's values are packed into a record without a name for Fill to work with; when Fill
    // returns false, Delete starts disabled.
    NtripData current;
    linklists::SetField(current.host, text::WideToAnsi(sheet->ntripHost));
    current.port = sheet->ntripPort;
    linklists::SetField(current.login, text::WideToAnsi(sheet->ntripLogin));
    linklists::SetField(current.password, text::WideToAnsi(sheet->ntripPassword));
    linklists::SetField(current.mountPoint, text::WideToAnsi(sheet->ntripMountPoint));
    if (!server_name_box::Fill(nameBox_, list_, current))
        Item(IDC_NTRIP_DEL)->Enable(false);

    Item(IDC_NTRIP_HOST)->SetText(sheet->ntripHost);
    Item(IDC_NTRIP_PORT)->SetText(std::to_wstring(sheet->ntripPort));
    Item(IDC_NTRIP_LOGIN)->SetText(sheet->ntripLogin);
    if (IsBase()) {
        // A base logs in with the password alone: the rows below the login move up into its place.
        const int dy = Item(IDC_NTRIP_PASSWORD)->GetWindowRect().top - Item(IDC_NTRIP_LOGIN)->GetWindowRect().top;
        Item(IDC_NTRIP_LOGIN_LABEL)->Hide();
        Item(IDC_NTRIP_LOGIN)->Hide();
        // With the password row at 80 and the login row at 56, dy is 24 and each of these controls
        // moves up by 24. The distance is taken before the loop because the password edit itself
        // moves in it.
        for (int id : {IDC_NTRIP_MOUNT_POINT, IDC_NTRIP_STATION_LABEL, IDC_NTRIP_PASSWORD_LABEL, IDC_NTRIP_PASSWORD,
                       IDC_NTRIP_BROWSE}) {
            ui::Rect r = Item(id)->GetWindowRect();
            r.Offset(0, -dy);
            Item(id)->Move(r);
        }
    }
    Item(IDC_NTRIP_PASSWORD)->SetText(sheet->ntripPassword);
    Item(IDC_NTRIP_MOUNT_POINT)->SetText(sheet->ntripMountPoint);
    auto* sendPosition = ItemAs<ui::CheckBox>(IDC_NTRIP_SEND_POSITION);
    if (IsBase())
        sendPosition->Hide();
    else
        sendPosition->SetCheck(sheet->sendPosition ? 1 : 0);
    return true;
}

void CNtripSettingsPage::FillFields(const NtripData& record) {
    Item(IDC_NTRIP_HOST)->SetText(text::AnsiToWide(record.host));
    Item(IDC_NTRIP_PORT)->SetText(std::to_wstring(record.port));
    Item(IDC_NTRIP_LOGIN)->SetText(text::AnsiToWide(record.login));
    Item(IDC_NTRIP_PASSWORD)->SetText(text::AnsiToWide(record.password));
    Item(IDC_NTRIP_MOUNT_POINT)->SetText(text::AnsiToWide(record.mountPoint));
}

void CNtripSettingsPage::OnNameChosen() {
    // The box index is used directly as the list index, so box and list must keep the casters in
    // the same order. The range check covers a box with nothing selected.
    const int selected = nameBox_.GetCurSel();
    if (selected < 0 || selected >= list_.GetCount())
        return;
    FillFields(list_.GetAt(selected));
    Item(IDC_NTRIP_DEL)->Enable(true);
}

void CNtripSettingsPage::OnDelete() {
    // The count tells whether a record was really removed; if not, the fields and the button stay
    // as they are. After a removal, `next` is the record to show, or negative when there is none.
    const int before = list_.GetCount();
    const int next = server_name_box::DeleteSelected(nameBox_, list_);
    if (list_.GetCount() == before)
        return;
    if (next >= 0) {
        FillFields(list_.GetAt(next));
        return;
    }
    FillFields(NtripData{});
    Item(IDC_NTRIP_DEL)->Enable(false);
}

bool CNtripSettingsPage::OnApply() {
    // The texts are cut as OnOK cuts them, so the check sees what will be stored. A base's login
    // is checked as empty because the sheet gets an empty one. Returning false happens before
    // anything is written to the sheet or the list.
    const std::wstring host = link_text::Cut(Item(IDC_NTRIP_HOST)->GetText(), kTextLimit);
    const std::wstring login = IsBase() ? L"" : link_text::Cut(Item(IDC_NTRIP_LOGIN)->GetText(), kTextLimit);
    const std::wstring password = link_text::Cut(Item(IDC_NTRIP_PASSWORD)->GetText(), kTextLimit);
    const std::wstring mountPoint = link_text::Cut(Item(IDC_NTRIP_MOUNT_POINT)->GetText(), kMountPointLimit);
    if (!link_text::CheckCommandTexts({{&host, kTextLimit, L"The caster address"},
                                       {&login, kTextLimit, L"The login name"},
                                       {&password, kTextLimit, L"The password"},
                                       {&mountPoint, kMountPointLimit, L"The mount point"}}))
        return false;
    OnOK();
    return true;
}

void CNtripSettingsPage::OnOK() {
    CNetworkConfigSheet* sheet = Sheet();
    if (sheet != nullptr) {
        // On a base page the check box is hidden and was never filled, so the sheet's value must
        // stay untouched; the sheet writes it to the registry later.
        if (!IsBase())
            sheet->sendPosition = ItemAs<ui::CheckBox>(IDC_NTRIP_SEND_POSITION)->GetCheck() == 1 ? 1 : 0;
        const std::wstring name = link_text::Cut(nameBox_.GetText(), kTextLimit);
        const std::wstring host = link_text::Cut(Item(IDC_NTRIP_HOST)->GetText(), kTextLimit);
        const std::wstring login = link_text::Cut(Item(IDC_NTRIP_LOGIN)->GetText(), kTextLimit);
        const std::wstring password = link_text::Cut(Item(IDC_NTRIP_PASSWORD)->GetText(), kTextLimit);
        const std::wstring mountPoint = link_text::Cut(Item(IDC_NTRIP_MOUNT_POINT)->GetText(), kMountPointLimit);
        const int port = link_text::PortValue(Item(IDC_NTRIP_PORT)->GetText());
        sheet->ntripHost = host;
        sheet->ntripPort = port;
        sheet->ntripPassword = password;
        sheet->ntripMountPoint = mountPoint;
        sheet->ntripLogin = IsBase() ? L"" : login;
        // A caster is remembered only under a name and with an address. Without them the sheet
        // still has its new values, but no record is added or replaced.
        if (!name.empty() && !host.empty()) {
            NtripData record;
            linklists::SetField(record.name, text::WideToAnsi(name));
            linklists::SetField(record.host, text::WideToAnsi(host));
            record.port = port;
            // For a base this is the text of the hidden login edit, which is still filled from the
            // sheet or a chosen record. The remembered caster therefore keeps its login although
            // the sheet's login was just emptied.
            linklists::SetField(record.login, text::WideToAnsi(login));
            linklists::SetField(record.password, text::WideToAnsi(password));
            linklists::SetField(record.mountPoint, text::WideToAnsi(mountPoint));
            server_name_box::SaveByName(nameBox_, list_, record);
        }
        // Stands outside the condition so that casters removed with Delete also reach the file
        // when the name is empty.
        list_.Save();
    }
    ui::PropertyPage::OnOK();
}

void CNtripSettingsPage::OnBrowse() {
    CNetworkConfigSheet* sheet = Sheet();
    if (sheet == nullptr || sheet->receiver == nullptr)
        return;
    GpsCom& receiver = *sheet->receiver;
    // GPRS access data goes only to an external receiver, and only when an access point is
    // entered.
    const bool sendAccess = sheet->externalReceiver && !sheet->gprsAccessPoint.empty();
    // The modem is prepared before the caster is addressed. The lambdas here capture locals by
    // reference and their results are read right after the call, so RunReceiverWait must not
    // return before the work is done.
    RunReceiverWait([&] {
        receiver.SetModemGprs(0);
        receiver.InitModem();
        if (sendAccess)
            receiver.SetModemGprsAccess(sheet->gprsPin, sheet->gprsAccessPoint, sheet->gprsLogin,
                                        sheet->gprsPassword);
    });

    // Read from the edits and not from the sheet, so the user can browse with values not yet
    // confirmed by OK.
    const std::wstring host = link_text::Cut(Item(IDC_NTRIP_HOST)->GetText(), kTextLimit);
    const int port = link_text::PortValue(Item(IDC_NTRIP_PORT)->GetText());
    const std::wstring login = link_text::Cut(Item(IDC_NTRIP_LOGIN)->GetText(), kTextLimit);
    const std::wstring password = link_text::Cut(Item(IDC_NTRIP_PASSWORD)->GetText(), kTextLimit);
    // PortValue gives 0 for "abc" as well as for "70000", so an unusable port ends the browsing
    // here.
    if (host.empty() || port == 0)
        return;

    const int type = IsBase() ? kTypeBase : kTypeRover;
    std::wstring keptHost, keptLogin, keptPassword;
    int keptPort = 0;
    bool kept = false, loaded = false;
    NtripStationList stations;
    // The order matters: the receiver's present caster is asked for first because SetNtrip
    // replaces it, and the table is loaded last because it must come from the caster just set.
    RunReceiverWait([&] {
        kept = receiver.QueryNtrip(keptHost, keptPort, keptLogin, keptPassword);
        receiver.SetNtrip(host, port, login, password, type);
        loaded = receiver.LoadNtripTable(stations);
    });

    if (!loaded) {
        ui::MessageBoxById(IDS_UNABLE_TO_LOAD_SOURCE_TABLE);
    } else {
        CNtripStationDialog dialog(sheet->receiver, &stations, this);
        // OK without a selected station comes back with an empty mount point, which leaves the
        // typed one in place.
        if (dialog.DoModal() == ui::IdOk && !dialog.chosenMountPoint.empty()) {
            Item(IDC_NTRIP_MOUNT_POINT)->SetText(dialog.chosenMountPoint);
            // For a rover the check box follows the chosen station's nmea flag, so picking a
            // station can overrule what the user had ticked.
            auto* sendPosition = ItemAs<ui::CheckBox>(IDC_NTRIP_SEND_POSITION);
            if (!IsBase())
                sendPosition->SetCheck(dialog.chosenNmea != 0 ? 1 : 0);
        }
    }
    // The receiver gets back the caster it had. When it did not say which, there is nothing to give
    // back: sending empty settings with port 0 would only break the link it has.
    if (kept)
        RunReceiverWait([&] { receiver.SetNtrip(keptHost, keptPort, keptLogin, keptPassword, type); });
}

bool CNtripSettingsPage::PreTranslateInput(const ui::InputEvent& event) {
    // While a keyboard is open, input that arrives here is swallowed, so a second tap can neither
    // open another keyboard nor reach a control.
    if (keyboardOpen_)
        return true;
    if (event.target == &nameBox_) {
        const int result = link_text::OpenKeyboardOnComboTap(event, nameBox_, keyboardOpen_);
        // 0 means the tap was not taken and goes the normal way. After Cancel the tap is consumed
        // too, but the text and the Delete button stay as they were.
        if (result == 0)
            return ui::PropertyPage::PreTranslateInput(event);
        if (result == ui::IdOk)
            Item(IDC_NTRIP_DEL)->Enable(false); // as typing does
        return true;
    }
    // The first edit that takes the tap ends the search; a nonzero result consumes the event
    // whether the keyboard closed with OK or Cancel.
    for (int id : {IDC_NTRIP_HOST, IDC_NTRIP_PORT, IDC_NTRIP_LOGIN, IDC_NTRIP_PASSWORD, IDC_NTRIP_MOUNT_POINT})
        if (auto* edit = ItemAs<ui::Edit>(id); edit && OpenKeyboardOnTap(event, *edit, keyboardOpen_) != 0)
            return true;
    return ui::PropertyPage::PreTranslateInput(event);
}
