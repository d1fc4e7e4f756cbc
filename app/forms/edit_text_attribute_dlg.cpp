/*
 * Edits one text value, testing for a comma before the base class handles OK and checking the
 * length during the exchange.
 */
#include "app/forms/edit_text_attribute_dlg.h"

#include "app/forms/form_ids.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

CEditTextAttributeDlg::CEditTextAttributeDlg(ui::Window* parent) : CAttributeEditorDlg(IDD_EDIT_ATTRIBUTE, parent) {}

void CEditTextAttributeDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, IDC_ATTRIBUTE_EDIT, value);
    if (maxLength > 0)
        ui::DdvMaxChars(dx, value, maxLength);
}

void CEditTextAttributeDlg::OnOK() {
    // Reads the box itself, since value gets the typed text only in the exchange.
    if (ValueEdit().GetText().find(L',') != std::wstring::npos) {
        ui::MessageBox(ui::LoadString(IDS_NO_COMMA));
        GotoControl(IDC_ATTRIBUTE_EDIT);
        return;
    }
    CAttributeEditorDlg::OnOK();
}
