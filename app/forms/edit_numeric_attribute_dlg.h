// The numeric editor of one attribute value ("Edit", the text editor's template 201). The caller
// sets the label, the value and the field's range; on OK the value holds the number. The
// framework's exchange refuses a text that is not a number, and its range check a number outside
// [minimum, maximum], each with the framework's message, and the editor stays open.
#pragma once

#include "app/forms/attribute_editor_dlg.h"

#include <limits>

class CEditNumericAttributeDlg : public CAttributeEditorDlg {
public:
    explicit CEditNumericAttributeDlg(ui::Window* parent = nullptr);

    void DoDataExchange(ui::DataExchange& dx) override;

    double value = 0;
    double minimum = std::numeric_limits<double>::lowest();
    double maximum = std::numeric_limits<double>::max();
};
