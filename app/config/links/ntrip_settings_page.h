// CNtripSettingsPage ("NTRIP"): the caster's address, port, login, password and mount point, picked
// from the casters used before ("ntrip_data.txt") or typed, and "Browse..." through the receiver's
// own modem to the caster's source table. The values live in the network sheet
// (CNetworkConfigSheet); this page edits them. A base page has no login row.
#pragma once

#include "app/config/link_lists/server_data_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"

class CNetworkConfigSheet;
class NtripStationList;

class CNtripSettingsPage : public ui::PropertyPage {
public:
    CNtripSettingsPage();

    bool OnInitDialog() override;
    bool OnApply() override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

    // "Browse...": loads the caster's source table through the receiver and runs the station dialog.
    void OnBrowse();

private:
    CNetworkConfigSheet* Sheet() const;
    void OnNameChosen();
    void OnDelete();
    void FillFields(const NtripData& record);
    bool IsBase() const;

    NtripDataList list_;
    ui::ComboBox nameBox_;
    static bool keyboardOpen_; // one keyboard at a time for every page of this class
};
