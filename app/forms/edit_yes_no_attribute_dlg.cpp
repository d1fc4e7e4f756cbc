/*
 * Shows the attribute's name and exchanges the chosen radio button with choice.
 */
#include "app/forms/edit_yes_no_attribute_dlg.h"

#include "app/forms/form_ids.h"
#include "platform/ui/data_exchange.h"

CEditYesNoAttributeDlg::CEditYesNoAttributeDlg(ui::Window* parent) : ui::Dialog(IDD_EDIT_YES_NO_ATTRIBUTE, parent) {}

bool CEditYesNoAttributeDlg::OnInitDialog() {
    const bool result = ui::Dialog::OnInitDialog();
    if (ui::Control* caption = Item(IDC_ATTRIBUTE_LABEL))
        caption->SetText(label);
    return result;
}

void CEditYesNoAttributeDlg::DoDataExchange(ui::DataExchange& dx) {
    // The exchange takes the group's first button and counts from it, so Yes must stay ahead of No
    // for choice to keep its meaning.
    ui::DdxRadio(dx, IDC_ATTRIBUTE_YES, choice);
}
