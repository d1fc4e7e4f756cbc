// CDirectIpSettingsPage ("Direct IP"): the address and port of a plain TCP server, picked from the
// servers used before ("dip_data.txt") or typed.
#pragma once

#include "app/config/link_lists/server_data_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"

class CDirectIpSettingsPage : public ui::PropertyPage {
public:
    CDirectIpSettingsPage();

    bool OnInitDialog() override;
    bool OnApply() override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

private:
    void OnNameChosen();
    void OnDelete();

    DipDataList list_;
    ui::ComboBox nameBox_;
    static bool keyboardOpen_;
};
