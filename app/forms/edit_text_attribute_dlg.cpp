#include "app/forms/edit_text_attribute_dlg.h"

#include "app/forms/stand_in_form.h"
#include "platform/ui/message_box.h"

CEditTextAttributeDlg::CEditTextAttributeDlg(ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Edit"), parent) {}

void CEditTextAttributeDlg::OnOK() {
    if (value.find(L',') != std::wstring::npos) {
        ui::MessageBox(L"An attribute value cannot contain comma.");
        return;
    }
    if (maxLength > 0 && value.size() > static_cast<size_t>(maxLength))
        value.resize(static_cast<size_t>(maxLength));
    EndDialog(ui::IdOk);
}
