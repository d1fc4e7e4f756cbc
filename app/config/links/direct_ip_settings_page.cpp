/*
 * Moves a server address and port between the sheet, the edit boxes and a saved list of named
 * servers. OnInitDialog loads the list and shows the sheet's values, and choosing or deleting a
 * name refills the boxes from list_. OnApply checks the address and then calls OnOK, which reads
 * the boxes again, updates the sheet and saves the list. The name box and list_ must keep the same
 * order, because a box index is used directly as a list index.
 */
#include "app/config/links/direct_ip_settings_page.h"

#include "app/config/link_lists/link_fields.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/link_text.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/server_name_box.h"
#include "app/forms/keyboard_tap.h"
#include "platform/text/code_page.h"
#include "platform/ui/edit.h"

// Shared by all instances of the page; while it is set, PreTranslateInput swallows their input.
bool CDirectIpSettingsPage::keyboardOpen_ = false;

namespace {

constexpr int kTextLimit = 32;

} // namespace

CDirectIpSettingsPage::CDirectIpSettingsPage() : ui::PropertyPage(IDD_DIRECT_IP_SETTINGS_PAGE) {
    OnNotify(IDC_DIP_NAME, ui::Notify::CloseUp, [this] { OnNameChosen(); });
    // An edited name no longer stands for a chosen record, so Delete stays off until OnNameChosen
    // turns it on again.
    OnNotify(IDC_DIP_NAME, ui::Notify::EditChange, [this] { Item(IDC_DIP_DEL)->Enable(false); });
    OnCommand(IDC_DIP_DEL, [this] { OnDelete(); });
}

bool CDirectIpSettingsPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    auto* sheet = dynamic_cast<CNetworkConfigSheet*>(GetSheet());
    if (sheet == nullptr)
        return true;
    list_.Load();
    Attach(IDC_DIP_NAME, nameBox_);
    nameBox_.SetLimitText(kTextLimit);
    ItemAs<ui::Edit>(IDC_DIP_HOST)->SetLimitText(kTextLimit);
    ItemAs<ui::Edit>(IDC_DIP_PORT)->SetLimitText(5);
    // The sheet holds no server name, so a record with just its address and port is handed to Fill
    // for comparison with the list.
    DipData current;
    linklists::SetField(current.host, text::WideToAnsi(sheet->ipHost));
    current.port = sheet->ipPort;
    if (!server_name_box::Fill(nameBox_, list_, current))
        Item(IDC_DIP_DEL)->Enable(false);
    Item(IDC_DIP_HOST)->SetText(sheet->ipHost);
    Item(IDC_DIP_PORT)->SetText(std::to_wstring(sheet->ipPort));
    return true;
}

void CDirectIpSettingsPage::OnNameChosen() {
    const int selected = nameBox_.GetCurSel();
    if (selected < 0 || selected >= list_.GetCount())
        return;
    Item(IDC_DIP_HOST)->SetText(text::AnsiToWide(list_.GetAt(selected).host));
    Item(IDC_DIP_PORT)->SetText(std::to_wstring(list_.GetAt(selected).port));
    Item(IDC_DIP_DEL)->Enable(true);
}

void CDirectIpSettingsPage::OnDelete() {
    const int before = list_.GetCount();
    const int next = server_name_box::DeleteSelected(nameBox_, list_);
    // An unchanged count means nothing was deleted, so the address and port boxes keep their text.
    if (list_.GetCount() == before)
        return;
    // A negative next leaves no record to show; the boxes then get the values of a default record.
    const DipData record = next >= 0 ? list_.GetAt(next) : DipData{};
    Item(IDC_DIP_HOST)->SetText(text::AnsiToWide(record.host));
    Item(IDC_DIP_PORT)->SetText(std::to_wstring(record.port));
    if (next < 0)
        Item(IDC_DIP_DEL)->Enable(false);
}

bool CDirectIpSettingsPage::OnApply() {
    // Cut to 32 characters before the check, the same way OnOK cuts it, so the text checked is the
    // text stored.
    const std::wstring host = link_text::Cut(Item(IDC_DIP_HOST)->GetText(), kTextLimit);
    if (!link_text::CheckCommandTexts({{&host, kTextLimit, L"The server address"}}))
        return false;
    OnOK();
    return true;
}

void CDirectIpSettingsPage::OnOK() {
    if (auto* sheet = dynamic_cast<CNetworkConfigSheet*>(GetSheet())) {
        const std::wstring host = link_text::Cut(Item(IDC_DIP_HOST)->GetText(), kTextLimit);
        const std::wstring name = link_text::Cut(nameBox_.GetText(), kTextLimit);
        sheet->ipHost = host;
        // Text that is not a valid port becomes 0: "70000" gives 0, "2101" gives 2101.
        sheet->ipPort = link_text::PortValue(Item(IDC_DIP_PORT)->GetText());
        if (!name.empty() && !host.empty()) {
            DipData record;
            linklists::SetField(record.name, text::WideToAnsi(name));
            linklists::SetField(record.host, text::WideToAnsi(host));
            record.port = sheet->ipPort;
            server_name_box::SaveByName(nameBox_, list_, record);
        }
        // Runs even when no record was added, so the list as OnDelete left it is written too.
        list_.Save();
    }
    ui::PropertyPage::OnOK();
}

bool CDirectIpSettingsPage::PreTranslateInput(const ui::InputEvent& event) {
    if (keyboardOpen_)
        return true;
    if (event.target == &nameBox_) {
        const int result = link_text::OpenKeyboardOnComboTap(event, nameBox_, keyboardOpen_);
        if (result == 0)
            return ui::PropertyPage::PreTranslateInput(event);
        // Text accepted from the large keyboard counts as an edited name, as in the EditChange
        // handler.
        if (result == ui::IdOk)
            Item(IDC_DIP_DEL)->Enable(false);
        return true;
    }
    for (int id : {IDC_DIP_HOST, IDC_DIP_PORT})
        if (auto* edit = ItemAs<ui::Edit>(id); edit && OpenKeyboardOnTap(event, *edit, keyboardOpen_) != 0)
            return true;
    return ui::PropertyPage::PreTranslateInput(event);
}
