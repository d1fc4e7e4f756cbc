// The text editor of one attribute value ("Edit", template 201): the field's name above the value.
// The caller sets the label, the value and the field's width as the maximum; on OK the value holds
// the text. OK refuses a text holding a comma with "An attribute value cannot contain comma." and
// keeps the editor open on the box, since a comma would split a CSV record; the framework's length
// check refuses a text longer than the maximum.
#pragma once

#include "app/forms/attribute_editor_dlg.h"

#include <string>

class CEditTextAttributeDlg : public CAttributeEditorDlg {
public:
    explicit CEditTextAttributeDlg(ui::Window* parent = nullptr);

    void DoDataExchange(ui::DataExchange& dx) override;
    void OnOK() override;

    std::wstring value;
    int maxLength = 0; // 0 for no limit
};
