// CGprsModePage ("Mode"): NTRIP or direct IP, switched in its sheet at once, and for a rover
// "Resend corrections via radio", read from the receiver when the page opens.
#pragma once

#include "platform/ui/property_sheet.h"

class CGprsModePage : public ui::PropertyPage {
public:
    CGprsModePage();

    bool OnInitDialog() override;
    void OnOK() override;

    bool resend = false;     // the receiver passes received corrections on over its radio
    bool showResend = false; // set by the sheet for a rover
};
