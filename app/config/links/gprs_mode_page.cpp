/*
 * Shows the sheet's connection mode as two radio buttons and keeps the resend flag in step with
 * its check box. Pressing a button changes the sheet straight away, while the flag is taken from
 * the box only in OnOK.
 */
#include "app/config/links/gprs_mode_page.h"

#include "app/config/links/link_resources.h"
#include "app/config/links/network_config_sheet.h"
#include "app/config/links/receiver_wait.h"
#include "app/receiver/gps_com.h"
#include "platform/ui/buttons.h"

CGprsModePage::CGprsModePage() : ui::PropertyPage(IDD_GPRS_MODE_PAGE) {
    OnCommand(IDC_MODE_DIRECT_IP, [this] {
        if (auto* sheet = dynamic_cast<CNetworkConfigSheet*>(GetSheet()))
            sheet->SetMode(CNetworkConfigSheet::kDirectIp);
    });
    OnCommand(IDC_MODE_NTRIP, [this] {
        if (auto* sheet = dynamic_cast<CNetworkConfigSheet*>(GetSheet()))
            sheet->SetMode(CNetworkConfigSheet::kNtrip);
    });
}

bool CGprsModePage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    auto* sheet = dynamic_cast<CNetworkConfigSheet*>(GetSheet());
    // Without a sheet the page falls back to showing direct IP.
    const bool ntrip = sheet != nullptr && sheet->mode == CNetworkConfigSheet::kNtrip;
    ItemAs<ui::RadioButton>(IDC_MODE_NTRIP)->SetCheck(ntrip ? 1 : 0);
    ItemAs<ui::RadioButton>(IDC_MODE_DIRECT_IP)->SetCheck(ntrip ? 0 : 1);
    if (sheet != nullptr && sheet->receiver != nullptr) {
        // No answer in time leaves the flag as it was.
        uint8_t on = 0;
        bool answered = false;
        // The query runs inside the wait and writes to on and answered by reference; both are read
        // once the wait returns.
        RunReceiverWait([&] { answered = sheet->receiver->QueryBrd(on); });
        if (answered)
            resend = on != 0;
    }
    auto* check = ItemAs<ui::CheckBox>(IDC_MODE_RESEND);
    check->Show(showResend);
    if (showResend)
        check->SetCheck(resend ? 1 : 0);
    return true;
}

void CGprsModePage::OnOK() {
    // A hidden box was never given the flag, so reading it would overwrite the value obtained from
    // the receiver.
    if (showResend)
        resend = ItemAs<ui::CheckBox>(IDC_MODE_RESEND)->GetCheck() == 1;
    ui::PropertyPage::OnOK();
}
