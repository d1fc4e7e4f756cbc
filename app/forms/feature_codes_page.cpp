/*
 * Shows a shared list of codes in a list box and lets the user add to or remove from it. Each
 * change goes to the MenuAttribute first, is saved, and then the box is rebuilt from it, so
 * OnRemove can use the selected row as the item index. While codes is null the box stays empty and
 * both commands do nothing.
 */
#include "app/forms/feature_codes_page.h"

#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/attribute_form_ids.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace {

constexpr int kMaxCodeChars = 50;

} // namespace

CFeatureCodesPage::CFeatureCodesPage() : ui::PropertyPage(IDD_FEATURE_CODES_PAGE) {
    OnCommand(IDC_ADD_FEATURE_CODE, [this] { OnAdd(); });
    OnCommand(IDC_REMOVE_FEATURE_CODE, [this] { OnRemove(); });
}

bool CFeatureCodesPage::OnInitDialog() {
    Attach(IDC_FEATURE_CODES, list_);
    const bool result = ui::PropertyPage::OnInitDialog();
    // A negative height asks for the character height, not the cell height: 9.75 points at 96 dpi
    // gives -13.
    bold_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {IDC_ADD_FEATURE_CODE, IDC_REMOVE_FEATURE_CODE})
        if (ui::Control* button = Item(id))
            button->SetFont(bold_);
    FillList();
    return result;
}

void CFeatureCodesPage::FillList() {
    list_.ResetContent();
    for (int i = 0; codes != nullptr && i < codes->GetCount(); ++i)
        list_.AddString(codes->GetItem(i));
}

void CFeatureCodesPage::OnAdd() {
    if (codes == nullptr)
        return;
    CEditTextAttributeDlg editor(this);
    editor.label = ui::LoadString(IDS_FEATURE_CODE);
    editor.maxLength = kMaxCodeChars;
    if (editor.DoModal() != ui::IdOk)
        return;
    codes->AddItem(editor.value);
    codes->Save();
    FillList();
}

void CFeatureCodesPage::OnRemove() {
    const int selected = list_.GetCurSel();
    if (codes == nullptr || selected < 0)
        return;
    codes->RemoveItem(selected);
    codes->Save();
    FillList();
}
