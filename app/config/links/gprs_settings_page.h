// CGprsSettingsPage ("GPRS"): the receiver modem's access point, login, password and SIM PIN, with
// the access points used before ("gprs_data.txt", read when the page is made and rewritten when it
// goes). Leaving the page hands its values to the sheet, so a browse of the NTRIP page uses them.
#pragma once

#include "app/config/link_lists/modem_data_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"

class CGprsSettingsPage : public ui::PropertyPage {
public:
    CGprsSettingsPage();
    ~CGprsSettingsPage() override;

    bool OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void OnOK() override;

private:
    void OnAccessPointChosen();
    void ToSheet();

    GprsDataList list_;
    ui::ComboBox accessPoints_;
};
