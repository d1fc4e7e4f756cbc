#include "app/forms/attribute_page.h"

#include "app/forms/attribute_text.h"
#include "app/forms/calendar_dlg.h"
#include "app/forms/edit_numeric_attribute_dlg.h"
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/edit_time_attribute_dlg.h"
#include "app/forms/edit_yes_no_attribute_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/ole_date.h"
#include "app/forms/photo_functions.h"
#include "app/forms/popup_choice.h"
#include "app/forms/voice_memo.h"
#include "app/map/vector_layer.h"
#include "platform/text/format.h"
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

std::wstring SlotText(const AttributeValue& value) {
    return AttributeCellText(0, value, 0, TimeCellStyle::ZeroPadded, {});
}

} // namespace

CAttributePage::CAttributePage() : ui::PropertyPage(IDD_ATTRIBUTE_PAGE) {
    std::memset(static_cast<void*>(values), 0, sizeof values);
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
    const int fields = std::min(storage->GetFieldCount(), kAttributeSlots);
    for (int i = 0; i < fields; ++i) {
        const int row = list_.InsertItem(i, FieldName(*storage, i));
        list_.SetItemText(row, 1,
                          AttributeCellText(storage->GetFieldType(i), values[i], storage->GetFieldDecimals(i),
                                            TimeCellStyle::ZeroPadded, words));
    }
}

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
    case 1: {
        CEditNumericAttributeDlg editor(this);
        editor.label = name;
        editor.value = value.number;
        storage->GetFieldRange(row, editor.minimum, editor.maximum);
        if (editor.DoModal() == ui::IdOk)
            value.number = editor.value;
        break;
    }
    case 2: {
        CEditYesNoAttributeDlg editor(this);
        editor.label = name;
        editor.choice = value.logical != 0 ? 0 : 1;
        if (editor.DoModal() == ui::IdOk)
            value.logical = editor.choice == 0 ? 1 : 0;
        break;
    }
    case 3:
        EditDate(value, name, false);
        break;
    case 4:
        EditDate(value, name, true);
        break;
    case 5: {
        CEditTimeAttributeDlg editor(this);
        editor.hours = value.time[2];
        editor.minutes = value.time[1];
        editor.seconds = value.time[0];
        if (editor.DoModal() == ui::IdOk) {
            value.time[2] = editor.hours;
            value.time[1] = editor.minutes;
            value.time[0] = editor.seconds;
        }
        break;
    }
    default:
        return;
    }
    FillList();
}

void CAttributePage::EditText(int row, const std::wstring& name) {
    AttributeValue& value = values[row];
    const FieldKindWords words{ui::LoadString(IDS_PICTURE_WORD), ui::LoadString(IDS_SOUND_WORD),
                               ui::LoadString(IDS_TIME_WORD)};
    switch (TextFieldKindByName(name, words)) {
    case TextFieldKind::Image:
        return EditImage(row, value);
    case TextFieldKind::Voice:
        return EditVoice(row, value);
    case TextFieldKind::Time:
        return EditTimeText(value);
    case TextFieldKind::Plain:
        break;
    }
    if (EditMenu(row, value))
        return;
    CEditTextAttributeDlg editor(this);
    editor.label = name;
    editor.value = SlotText(value);
    editor.maxLength = layer->GetStorage()->GetFieldWidth(row);
    if (editor.DoModal() == ui::IdOk)
        SetAttributeText(value, editor.value);
}

void CAttributePage::EditImage(int row, AttributeValue& value) {
    std::wstring path;
    switch (ChooseAtRow(row, {ui::LoadString(IDS_CAMERA), ui::LoadString(IDS_VIEW), ui::LoadString(IDS_SELECT),
                              ui::LoadString(IDS_REMOVE)})) {
    case 0:
        if (CapturePhoto(path, LayerFolder()) != 0)
            SetAttributeText(value, path);
        break;
    case 1:
        OpenWithShell(SlotText(value));
        break;
    case 2:
        if (PickPicture(path) != 0)
            SetAttributeText(value, path);
        break;
    case 3:
        SetAttributeText(value, L"");
        break;
    default:
        break;
    }
}

void CAttributePage::EditVoice(int row, AttributeValue& value) {
    std::wstring path;
    switch (ChooseAtRow(row, {ui::LoadString(IDS_RECORD), ui::LoadString(IDS_PLAY), ui::LoadString(IDS_REMOVE)})) {
    case 0:
        if (RecordVoiceMemo(this, path, LayerFolder()) != 0)
            SetAttributeText(value, path);
        break;
    case 1:
        OpenWithShell(SlotText(value));
        break;
    case 2:
        SetAttributeText(value, L"");
        break;
    default:
        break;
    }
}

void CAttributePage::EditTimeText(AttributeValue& value) {
    CEditTimeAttributeDlg editor(this);
    int h = 0, m = 0, s = 0;
    if (ReadTimeText(value.text, h, m, s)) {
        editor.hours = h;
        editor.minutes = m;
        editor.seconds = s;
    }
    if (editor.DoModal() == ui::IdOk)
        SetAttributeText(value, text::Format(L"%02d:%02d:%02d", editor.hours, editor.minutes, editor.seconds));
}

bool CAttributePage::EditMenu(int row, AttributeValue& value) {
    std::unique_ptr<MenuAttribute> menu = layer->CreateFieldMenu(row);
    if (menu == nullptr || menu->Load() == 0)
        return false;
    std::vector<std::wstring> items;
    for (int i = 0; i < menu->GetCount(); ++i)
        items.push_back(menu->GetItem(i));
    const int chosen = ChooseAtRow(row, items);
    if (chosen >= 0)
        SetAttributeText(value, items[static_cast<size_t>(chosen)]);
    return true;
}

void CAttributePage::EditDate(AttributeValue& value, const std::wstring& name, bool withTime) {
    if (!IsValidAttributeDate(value.date))
        return;
    const int* slot = value.dateTime;
    double date = 0;
    if (!OleDateFromParts(OleDateParts{slot[2], slot[1], slot[0], 0, 0, 0}, date))
        return;
    CCalendarDlg picker(this);
    picker.SetCaption(name);
    picker.SetDate(date);
    if (picker.DoModal() != ui::IdOk)
        return;
    OleDateParts picked;
    if (!OleDateToParts(picker.GetDate(), picked))
        return;
    if (!withTime) {
        value.date[0] = picked.day, value.date[1] = picked.month, value.date[2] = picked.year;
        return;
    }
    CEditTimeAttributeDlg editor(this);
    editor.hours = slot[3];
    editor.minutes = slot[4];
    editor.seconds = slot[5];
    if (editor.DoModal() != ui::IdOk)
        return;
    const int edited[6] = {picked.day, picked.month, picked.year, editor.hours, editor.minutes, editor.seconds};
    std::copy(std::begin(edited), std::end(edited), value.dateTime);
}

int CAttributePage::ChooseAtRow(int row, const std::vector<std::wstring>& items) {
    const ui::Rect label = list_.GetItemRect(row);
    return ChooseFromPopup(items, ui::Point{label.left, label.bottom}, &list_);
}

std::wstring CAttributePage::LayerFolder() const {
    const std::wstring file = layer->GetFileName();
    const size_t slash = file.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}
