/*
 * Exchanges the number with the edit box, then checks its range; the check must come second
 * because it tests what DdxText has just read.
 */
#include "app/forms/edit_numeric_attribute_dlg.h"

#include "app/forms/form_ids.h"
#include "platform/ui/data_exchange.h"

CEditNumericAttributeDlg::CEditNumericAttributeDlg(ui::Window* parent)
    : CAttributeEditorDlg(IDD_EDIT_ATTRIBUTE, parent) {}

void CEditNumericAttributeDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::DdxText(dx, IDC_ATTRIBUTE_EDIT, value);
    ui::DdvMinMax(dx, value, minimum, maximum);
}
