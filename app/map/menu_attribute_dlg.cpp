/*
 * Lets the user add and remove the items of a MenuAttribute. The list itself is the data and the
 * list box a copy, which FillList rebuilds after each change; OnDelete relies on row numbers and
 * item indexes being the same. Refilling drops the selection, so each handler sets it again
 * afterwards. The creator sets fieldName and maxItemLength before showing the dialog.
 */
#include "app/map/menu_attribute_dlg.h"

#include <cwctype>

#include "app/forms/edit_text_attribute_dlg.h"
#include "platform/ui/screen.h"
#include "platform/ui/data_exchange.h"

namespace {

// For two spaces, "a b" and one space, first stops at 2 and end at 5, which leaves "a b". In a
// blank text first reaches the end, the second loop does not run, and the result is empty.
std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t end = text.size();
    while (first < end && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (end > first && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(first, end - first);
}

} // namespace

CMenuAttributeDlg::CMenuAttributeDlg(MenuAttribute& menu, ui::Window* parent)
    : CMenuAttributeDlg(kTemplateId, menu, parent) {}

// The menu is kept by reference and must outlive the dialog.
CMenuAttributeDlg::CMenuAttributeDlg(int templateId, MenuAttribute& menu, ui::Window* parent)
    : ui::Dialog(templateId, parent), menu_(menu) {
    OnCommand(kAddId, [this] { OnAdd(); });
    OnCommand(kRemoveId, [this] { OnDelete(); });
}

void CMenuAttributeDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    ui::DdxText(dx, kNameId, fieldName);
}

bool CMenuAttributeDlg::OnInitDialog() {
    Attach(kListId, list_);
    ui::Dialog::OnInitDialog();
    // 9.75 points in screen pixels, bold Arial, as the program's other emphasised labels.
    bold_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    // A null control is passed over, so a derived form's template may leave one out.
    for (int id : {kNameId, kAddId, kRemoveId})
        if (ui::Control* control = Item(id))
            control->SetFont(bold_);
    FillList();
    if (list_.GetCount() > 0)
        list_.SetCurSel(0);
    return true;
}

void CMenuAttributeDlg::FillList() {
    list_.ResetContent();
    for (int i = 0; i < menu_.GetCount(); ++i)
        list_.AddString(menu_.GetItem(i));
    if (ui::Control* add = Item(kAddId))
        add->Enable(menu_.GetCount() < MenuAttribute::kMaxItems);
    if (ui::Control* remove = Item(kRemoveId))
        remove->Enable(menu_.GetCount() > 0);
}

void CMenuAttributeDlg::OnAdd() {
    CEditTextAttributeDlg editor(this);
    editor.label = fieldName;
    editor.maxLength = maxItemLength;
    // Leaving the editor by anything but OK changes neither the list nor the selection.
    if (editor.DoModal() != ui::IdOk)
        return;
    menu_.AddItem(Trimmed(editor.value));
    FillList();
    // AddItem appends, so the new item is the last row.
    list_.SetCurSel(list_.GetCount() - 1);
}

void CMenuAttributeDlg::OnDelete() {
    const int selected = list_.GetCurSel();
    if (selected < 0)
        return;
    menu_.RemoveItem(selected);
    FillList();
    const int count = list_.GetCount();
    // Removing row 0 of 3 selects row 0 again, now the former row 1; removing row 2 leaves two
    // rows and selects row 1. An emptied list gets no selection.
    if (count > 0)
        list_.SetCurSel(selected < count ? selected : count - 1);
}
