/*
 * Edits the modem's access point, login, password and PIN, and remembers each set under its access
 * point name. OnInitDialog fills the combo box from list_ and the fields from the sheet; choosing
 * a name copies the remembered values into the other fields. ToSheet carries the fields back, both
 * when the page loses activation and in OnOK. OnApply checks the texts first and calls OnOK only
 * if they pass.
 */
#include "app/config/links/gprs_settings_page.h"

#include "app/config/link_lists/link_fields.h"
#include "app/config/links/link_resources.h"
#include "app/config/links/link_text.h"
#include "app/config/links/network_config_sheet.h"
#include "platform/text/code_page.h"
#include "platform/ui/edit.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kTextLimit = 32;

} // namespace

CGprsSettingsPage::CGprsSettingsPage() : ui::PropertyPage(IDD_GPRS_SETTINGS_PAGE) {
    OnNotify(IDC_GPRS_ACCESS_POINT, ui::Notify::CloseUp, [this] { OnAccessPointChosen(); });
}

CGprsSettingsPage::~CGprsSettingsPage() = default;

bool CGprsSettingsPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Attach(IDC_GPRS_ACCESS_POINT, accessPoints_);
    std::vector<GprsData> records(GprsDataList::kBlock);
    int count = 0;
    list_.CopyAll(records.data(), count);
    // Empty and repeated names are left out, so an index in the box need not match an index in
    // list_.
    for (int i = 0; i < count; ++i)
        link_text::AddUniqueString(accessPoints_, text::AnsiToWide(records[static_cast<std::size_t>(i)].accessPoint));
    if (auto* sheet = dynamic_cast<CNetworkConfigSheet*>(GetSheet())) {
        Item(IDC_GPRS_PIN)->SetText(sheet->gprsPin);
        // Set after the box is filled, so it shows the sheet's access point even when that is not
        // in the list.
        accessPoints_.SetText(sheet->gprsAccessPoint);
        Item(IDC_GPRS_LOGIN)->SetText(sheet->gprsLogin);
        Item(IDC_GPRS_PASSWORD)->SetText(sheet->gprsPassword);
    }
    return true;
}

void CGprsSettingsPage::OnAccessPointChosen() {
    const int selected = accessPoints_.GetCurSel();
    if (selected < 0)
        return;
    const std::string chosen = text::WideToAnsi(accessPoints_.GetLBText(selected));
    // Searches by name because box and list positions can differ. The first match wins, and
    // without a match the fields keep their text.
    for (int i = 0; i < list_.GetCount(); ++i) {
        const GprsData& record = list_.GetAt(i);
        if (chosen == record.accessPoint) {
            Item(IDC_GPRS_PIN)->SetText(text::AnsiToWide(record.pin));
            Item(IDC_GPRS_LOGIN)->SetText(text::AnsiToWide(record.login));
            Item(IDC_GPRS_PASSWORD)->SetText(text::AnsiToWide(record.password));
            return;
        }
    }
}

void CGprsSettingsPage::ToSheet() {
    if (auto* sheet = dynamic_cast<CNetworkConfigSheet*>(GetSheet())) {
        sheet->gprsPin = Item(IDC_GPRS_PIN)->GetText();
        sheet->gprsAccessPoint = accessPoints_.GetText();
        sheet->gprsLogin = Item(IDC_GPRS_LOGIN)->GetText();
        sheet->gprsPassword = Item(IDC_GPRS_PASSWORD)->GetText();
    }
}

bool CGprsSettingsPage::OnKillActive() {
    // If the base class refuses to leave the page, the sheet keeps its old values.
    if (!ui::PropertyPage::OnKillActive())
        return false;
    ToSheet();
    return true;
}

bool CGprsSettingsPage::OnApply() {
    const std::wstring pin = Item(IDC_GPRS_PIN)->GetText();
    const std::wstring accessPoint = accessPoints_.GetText();
    const std::wstring login = Item(IDC_GPRS_LOGIN)->GetText();
    const std::wstring password = Item(IDC_GPRS_PASSWORD)->GetText();
    // The full texts are checked, not cut ones, so the check sees exactly what ToSheet will hand
    // over.
    if (!link_text::CheckCommandTexts({{&pin, 11, L"The PIN"},
                                       {&accessPoint, kTextLimit, L"The access point name"},
                                       {&login, kTextLimit, L"The login name"},
                                       {&password, kTextLimit, L"The password"}}))
        return false;
    OnOK();
    return true;
}

void CGprsSettingsPage::OnOK() {
    ToSheet();
    const std::wstring accessPoint = accessPoints_.GetText();
    // A record is found again by its access point, so without one the sheet is still updated but
    // nothing is remembered.
    if (!accessPoint.empty()) {
        GprsData record;
        // Only the remembered copy is cut to 32 characters; the sheet has already received the
        // whole text from ToSheet.
        linklists::SetField(record.pin, text::WideToAnsi(link_text::Cut(Item(IDC_GPRS_PIN)->GetText(), kTextLimit)));
        linklists::SetField(record.accessPoint, text::WideToAnsi(link_text::Cut(accessPoint, kTextLimit)));
        linklists::SetField(record.login, text::WideToAnsi(link_text::Cut(Item(IDC_GPRS_LOGIN)->GetText(), kTextLimit)));
        linklists::SetField(record.password, text::WideToAnsi(link_text::Cut(Item(IDC_GPRS_PASSWORD)->GetText(), kTextLimit)));
        list_.AddOrUpdate(record);
    }
    ui::PropertyPage::OnOK();
}
