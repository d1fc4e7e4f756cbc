/*
 * Lets the user pick a port and a baud rate and keeps both in the sheet. The page fills its two
 * boxes from the sheet in OnInitDialog and writes the choice back in OnOK; afterwards the owner
 * can test the pair with IsSendablePortChoice.
 */
#include "app/config/links/other_config_sheet.h"

#include "app/config/links/link_resources.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"

CPortSettingsPage::CPortSettingsPage() : ui::PropertyPage(IDD_PORT_SETTINGS_PAGE) {}

void CPortSettingsPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxComboIndex(dx, IDC_PORT_NAME, portIndex_);
    ui::DdxComboIndex(dx, IDC_PORT_BAUD, baudIndex_);
}

bool CPortSettingsPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    auto* sheet = dynamic_cast<COtherConfigSheet*>(GetSheet());
    auto* ports = ItemAs<ui::ComboBox>(IDC_PORT_NAME);
    auto* bauds = ItemAs<ui::ComboBox>(IDC_PORT_BAUD);
    if (sheet == nullptr || ports == nullptr || bauds == nullptr)
        return true;
    // The first port is the default when the sheet names none. If the sheet's port is not found,
    // FindString's -1 clears the selection instead, and OK then stores an empty port.
    ports->SetCurSel(0);
    // The search starts after the first item and wraps, so "COM1" would find "COM1 (Bluetooth)"
    // only when no later item begins with it.
    if (!sheet->port.empty())
        ports->SetCurSel(ports->FindString(0, sheet->port));
    bauds->SetCurSel(sheet->baudIndex);
    return true;
}

void CPortSettingsPage::OnOK() {
    auto* sheet = dynamic_cast<COtherConfigSheet*>(GetSheet());
    auto* ports = ItemAs<ui::ComboBox>(IDC_PORT_NAME);
    auto* bauds = ItemAs<ui::ComboBox>(IDC_PORT_BAUD);
    if (sheet != nullptr && ports != nullptr && bauds != nullptr) {
        const int selected = ports->GetCurSel();
        std::wstring text = selected < 0 ? std::wstring() : ports->GetLBText(selected);
        // Only the part before the first blank is kept: "COM1 (Bluetooth)" has it at 4 and becomes
        // "COM1". A blank at position 0 is left alone, as cutting there would empty the text.
        const std::size_t blank = text.find(L' ');
        if (blank != std::wstring::npos && blank != 0)
            text.resize(blank);
        sheet->port = text;
        // Without a selection this is -1, which the sheet uses for no baud rate.
        sheet->baudIndex = bauds->GetCurSel();
    }
    ui::PropertyPage::OnOK();
}

COtherConfigSheet::COtherConfigSheet(GpsCom* receiver, int captionId, ui::Window* parent, int firstPage)
    : COtherConfigSheet(receiver, ui::LoadString(captionId), parent, firstPage) {}

COtherConfigSheet::COtherConfigSheet(GpsCom* receiver, const std::wstring& caption, ui::Window* parent,
                                     int firstPage)
    : ui::PropertySheet(caption, parent, firstPage), receiver(receiver) {
    AddPage(page_);
}

// Turns down what OnOK stores when a box has no selection, an empty port or the index -1.
bool IsSendablePortChoice(const std::wstring& port, int baudIndex) {
    return !port.empty() && baudIndex >= 0 && baudIndex <= 9;
}
