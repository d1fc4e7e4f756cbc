// CUhfTypePage ("Radio"): the radio type (found on the receiver when the caller does not know it)
// and the baud rate of the radio's port. Leaving the page tells the receiver both.
#pragma once

#include "platform/ui/combo_box.h"
#include "platform/ui/property_sheet.h"

class CUhfConfigSheet;

class CUhfTypePage : public ui::PropertyPage {
public:
    CUhfTypePage();

    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override;

    bool baudChanged = false;

private:
    CUhfConfigSheet* Sheet() const;
    void DetectType();
    void OnTypeChosen();

    ui::ComboBox types_;
    ui::ComboBox bauds_;
};
