// The yes/no editor of one attribute value ("Edit", template 223): the field's name and the radio
// buttons "Yes" and "No". choice is 0 for Yes, 1 for No, -1 for neither.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class CEditYesNoAttributeDlg : public ui::Dialog {
public:
    explicit CEditYesNoAttributeDlg(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    std::wstring label;
    int choice = -1;
};
