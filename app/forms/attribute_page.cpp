/*
 * Lists a layer's fields with their values and edits the value of a tapped row in the page's own
 * slots. EditRow picks the editor by field type; a text field goes on to EditText, which looks at
 * the field's name, then at its pick list, and last opens the plain text editor. FillList then
 * rebuilds the rows from the slots. The layer and the values must be set before OnInitDialog,
 * which fills the list once; without a layer or its storage the list stays empty.
 */
#include "app/forms/attribute_page.h"

#include "app/forms/attribute_text.h"
#include "app/forms/attribute_value_editors.h"
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/popup_choice.h"
#include "app/map/vector_layer.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kNameLength = 50;

std::wstring FieldName(VectorStorage& storage, int field) {
    wchar_t name[kNameLength + 1] = {};
    storage.GetFieldName(field, name, kNameLength);
    name[kNameLength] = L'\0';
    return name;
}

// Type 0 makes AttributeCellText read the text slot; the decimals, the time style and the words
// play no part for that type.
std::wstring SlotText(const AttributeValue& value) {
    return AttributeCellText(0, value, 0, TimeCellStyle::ZeroPadded, {});
}

} // namespace

CAttributePage::CAttributePage() : ui::PropertyPage(IDD_ATTRIBUTE_PAGE) {
    // Cleared slots read as an empty text, the number 0 and "no" until the sheet fills them.
    std::memset(static_cast<void*>(values), 0, sizeof values);
    // The row is looked up at the time of the tap, and EditRow turns a negative one away.
    OnNotify(IDC_ATTRIBUTE_LIST, ui::Notify::RowClick, [this] { EditRow(list_.GetNextSelected(-1)); });
}

bool CAttributePage::OnInitDialog() {
    Attach(IDC_ATTRIBUTE_LIST, list_);
    const bool result = ui::PropertyPage::OnInitDialog();
    list_.InsertColumn(0, ui::LoadString(IDS_ATTRIBUTE_COLUMN), 64);
    list_.InsertColumn(1, ui::LoadString(IDS_VALUE_COLUMN), 174);
    list_.SetFullRowSelect();
    FillList();
    if (ui::PropertySheet* sheet = GetSheet())
        sheet->Invalidate();
    return result;
}

void CAttributePage::FillList() {
    list_.DeleteAllItems();
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    if (storage == nullptr)
        return;
    const AttributeWords words{ui::LoadString(IDS_YES_WORD), ui::LoadString(IDS_NO_WORD)};
    // A storage may have more fields than the page has slots; the surplus fields are not listed.
    const int fields = std::min(storage->GetFieldCount(), kAttributeSlots);
    for (int i = 0; i < fields; ++i) {
        // Rows are added in field order, so the row number is also the field and slot number.
        // EditRow depends on this, and sorting the list would break it.
        const int row = list_.InsertItem(i, FieldName(*storage, i));
        list_.SetItemText(row, 1,
                          AttributeCellText(storage->GetFieldType(i), values[i], storage->GetFieldDecimals(i),
                                            TimeCellStyle::ZeroPadded, words));
    }
}

// The row serves as an index into both the storage's fields and the slots, so it is checked
// against the smaller of the two. The editors' answers are not looked at: the list is refilled
// after a cancel as well, which merely shows the old values again.
void CAttributePage::EditRow(int row) {
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    if (storage == nullptr || row < 0 || row >= std::min(storage->GetFieldCount(), kAttributeSlots))
        return;
    const std::wstring name = FieldName(*storage, row);
    AttributeValue& value = values[row];
    switch (storage->GetFieldType(row)) {
    case 0:
        EditText(row, name);
        break;
    case 1:
        EditNumericValue(this, *storage, row, name, value);
        break;
    case 2:
        EditYesNoValue(this, name, value);
        break;
    case 3:
    case 4:
        // Type 4 asks for the time after the date. The last argument keeps the picker closed for a
        // slot without a valid date.
        EditDateValue(this, name, value, storage->GetFieldType(row) == 4, false);
        break;
    case 5:
        EditTimeSlot(this, value);
        break;
    default:
        return;
    }
    FillList();
}

void CAttributePage::EditText(int row, const std::wstring& name) {
    AttributeValue& value = values[row];
    const FieldKindWords words{ui::LoadString(IDS_PICTURE_WORD), ui::LoadString(IDS_SOUND_WORD),
                               ui::LoadString(IDS_TIME_WORD)};
    const ChooseItem choose = [this, row](const std::vector<std::wstring>& items) { return ChooseAtRow(row, items); };
    // The name is judged before the pick list, so a field named as a picture, sound or time never
    // reaches EditMenu.
    switch (TextFieldKindByName(name, words)) {
    case TextFieldKind::Image:
        // A new photo or recording goes to the folder that holds the layer's own file.
        EditImageValue(this, value, LayerFolderOf(layer->GetFileName()), choose);
        return;
    case TextFieldKind::Voice:
        EditVoiceValue(this, value, LayerFolderOf(layer->GetFileName()), choose);
        return;
    case TextFieldKind::Time:
        EditTimeText(this, value);
        return;
    case TextFieldKind::Plain:
        break;
    }
    // True means that a pick list was shown, even if nothing was chosen from it; the plain editor
    // must not open on top of a dismissed menu.
    if (EditMenu(row, value))
        return;
    CEditTextAttributeDlg editor(this);
    editor.label = name;
    editor.value = SlotText(value);
    editor.maxLength = layer->GetStorage()->GetFieldWidth(row);
    if (editor.DoModal() == ui::IdOk)
        SetAttributeText(value, editor.value);
}

bool CAttributePage::EditMenu(int row, AttributeValue& value) {
    std::unique_ptr<MenuAttribute> menu = layer->CreateFieldMenu(row);
    // Without a menu, or with one that does not load, the caller falls back to typing the text.
    if (menu == nullptr || menu->Load() == 0)
        return false;
    std::vector<std::wstring> items;
    for (int i = 0; i < menu->GetCount(); ++i)
        items.push_back(menu->GetItem(i));
    const int chosen = ChooseAtRow(row, items);
    // A negative index means that the pop-up was closed without a choice, and the old text stays.
    if (chosen >= 0)
        SetAttributeText(value, items[static_cast<size_t>(chosen)]);
    return true;
}

int CAttributePage::ChooseAtRow(int row, const std::vector<std::wstring>& items) {
    const ui::Rect label = list_.GetItemRect(row);
    return ChooseFromPopup(items, ui::Point{label.left, label.bottom}, &list_);
}
