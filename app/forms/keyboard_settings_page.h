// CKeyboardSettingsPage: the options page that switches the large on-screen keyboard on and off.
#pragma once

#include "platform/ui/property_sheet.h"

class CKeyboardSettingsPage : public ui::PropertyPage {
public:
    CKeyboardSettingsPage();
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnApply() override;

private:
    bool useLargeKeyboard_ = true;
};
