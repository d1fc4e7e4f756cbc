// CGsmConfigSheet ("GSM Modem Settings"): the number a rover's receiver dials for a CSD call and the
// SIM PIN, with the numbers used before ("gsm_data.txt", read when the page is made and rewritten
// when it goes). A base only answers calls, so its page asks the PIN alone (when the receiver is
// external) or nothing. The owner sends the values to the receiver.
#pragma once

#include "app/config/link_lists/modem_data_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"

#include <string>

class GpsCom;

class CGsmSettingsPage : public ui::PropertyPage {
public:
    CGsmSettingsPage();
    ~CGsmSettingsPage() override;

    bool OnInitDialog() override;
    bool OnApply() override;
    void OnOK() override;
    bool PreTranslateInput(const ui::InputEvent& event) override;

private:
    void OnPhoneChosen();

    GsmDataList list_;
    ui::ComboBox phones_;
    bool pinAsked_ = true;   // the PIN row is shown
    bool phoneAsked_ = true; // the phone row is shown
    static bool keyboardOpen_;
};

class CGsmConfigSheet : public ui::PropertySheet {
public:
    enum Role { kBase = 0, kRover = 1 };

    CGsmConfigSheet(GpsCom* receiver, int captionId, int role, ui::Window* parent = nullptr, int firstPage = 0);

    GpsCom* receiver; // not used by the page
    int role;
    std::wstring pin;
    std::wstring phone;
    int pinShown = 0; // set by the owner for an external receiver: the PIN is asked

private:
    CGsmSettingsPage page_;
};
