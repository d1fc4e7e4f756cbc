// The text editor of one attribute value ("Edit"): a label, the value and its maximum length are
// set before it runs; on OK the value holds the text. OK refuses a value holding a comma with
// "An attribute value cannot contain comma.", since a comma would split a CSV record. Until its own
// layout comes, the form shows its caption with OK and Cancel and gives the value back.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CEditTextAttributeDlg : public ui::Dialog {
public:
    explicit CEditTextAttributeDlg(ui::Window* parent = nullptr);

    void OnOK() override;

    std::wstring label;
    std::wstring value;
    int maxLength = 0; // 0 for no limit
};
