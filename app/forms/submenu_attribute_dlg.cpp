/*
 * Edits one list object that stands in turn for each parent item's sub-menu. ShowListOf points it
 * at an item's file, loads it and refills the box; SaveShownList writes it back and empties it. A
 * switch of item is a save followed by a show, and selectedParentItem has to name the item whose
 * entries are in memory.
 */
#include "app/forms/submenu_attribute_dlg.h"

#include "app/forms/attribute_form_ids.h"

CSubmenuAttributeDlg::CSubmenuAttributeDlg(FileMenuAttribute& menu, MenuAttribute& parentMenu, ui::Window* parent)
    : CMenuAttributeDlg(IDD_SUBMENU_ATTRIBUTE, menu, parent), menu_(menu), parentMenu_(parentMenu) {
    OnNotify(IDC_PARENT_ITEM, ui::Notify::SelChange, [this] { OnParentItemChange(); });
}

bool CSubmenuAttributeDlg::OnInitDialog() {
    Attach(IDC_PARENT_ITEM, parentItems_);
    CMenuAttributeDlg::OnInitDialog();
    if (ui::Control* parentName = Item(IDC_PARENT_NAME))
        parentName->SetText(parentFieldName);
    for (int i = 0; i < parentMenu_.GetCount(); ++i)
        parentItems_.AddString(parentMenu_.GetItem(i));
    parentItems_.SetCurSel(selectedParentItem);
    ShowListOf(selectedParentItem);
    return true;
}

void CSubmenuAttributeDlg::OnParentItemChange() {
    const int chosen = parentItems_.GetCurSel();
    if (chosen < 0 || chosen == selectedParentItem)
        return;
    // Must come before ShowListOf, which clears and renames the list: the old item's edits would
    // be lost.
    SaveShownList();
    selectedParentItem = chosen;
    ShowListOf(chosen);
}

void CSubmenuAttributeDlg::OnOK() {
    SaveShownList();
    menu_.SetName(fieldName, nullptr);
    ui::Dialog::OnOK();
}

void CSubmenuAttributeDlg::OnCancel() {
    SaveShownList();
    menu_.SetName(fieldName, nullptr);
    ui::Dialog::OnCancel();
}

void CSubmenuAttributeDlg::SaveShownList() {
    // With no valid parent item nothing is written: an empty parent menu leaves selectedParentItem
    // at 0, and 0 < 0 fails.
    if (selectedParentItem >= 0 && selectedParentItem < parentMenu_.GetCount())
        menu_.Save();
    menu_.Clear();
}

void CSubmenuAttributeDlg::ShowListOf(int item) {
    menu_.Clear();
    if (item >= 0 && item < parentMenu_.GetCount()) {
        const std::wstring value = parentMenu_.GetItem(item);
        menu_.SetName(fieldName, &value);
        menu_.Load();
    }
    FillList();
}
