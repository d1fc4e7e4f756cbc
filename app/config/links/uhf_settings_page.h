// CUhfSettingsPage ("Settings"): channel, protocol, air-link speed, sensitivity, power, FEC and
// scrambler of the radio, read from the receiver whenever the radio type changed since the page was
// last filled, and written back on OK. No radio, or Satel Easy, has no settings: the page refuses.
#pragma once

#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/range_controls.h"

class CUhfConfigSheet;

class CUhfSettingsPage : public ui::PropertyPage {
public:
    CUhfSettingsPage();

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;

    bool readFailed = false;
    int filledType = -1;

private:
    CUhfConfigSheet* Sheet() const;
    void Fill(int type);
    void ShowSensitivity();

    ui::ComboBox channels_, protocols_, speeds_;
    ui::TrackBar sensitivity_;
};
