// CECompassPage: the options page of the e-compass ("E-compass"): the check box "Use electronic
// compass to determine orientation" and the button "Calibrate...", which runs the user calibration.
// Also the two steps other forms take with the e-compass: running the calibration dialog, and the
// options command's step after its sheet closes.
#pragma once

#include "app/devices/e_compass.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/property_sheet.h"

class CECompassPage : public ui::PropertyPage {
public:
    explicit CECompassPage(ECompass& compass);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    int useECompass = 0; // the check box

private:
    ECompass& compass_;
    gdi::Font font_;
};

// Runs the user-calibration dialog modally; its result.
int RunCompassUserCalibration(ECompass& compass, ui::Window* parent = nullptr);

// The options command's e-compass step, with the page's value: when set, starts the compass (under
// the wait cursor) and, when no calibration is loaded, offers the calibration; a compass that still
// has none cannot be used and the value becomes 0. When the value is 0 the compass stops.
void ApplyECompassOption(ECompass& compass, int& useECompass, ui::Window* parent = nullptr);
