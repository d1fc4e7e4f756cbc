/*
 * Collects one search criterion per attribute field of a vector layer. A row click reaches
 * EditRow, which opens an editor chosen by the field's type; a confirmed entry goes into criteria
 * and its flag into used, and FillList redraws the rows from those two arrays. List row, field
 * index and slot index are the same number, kept below kAttributeSlots. The caller has to set map
 * before the dialog initialises, since the layer box and layer_ are filled from it there.
 */
#include "app/forms/search_dlg.h"

#include "app/forms/attribute_text.h"
#include "app/forms/calendar_dlg.h"
#include "app/forms/edit_numeric_attribute_dlg.h"
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/edit_time_attribute_dlg.h"
#include "app/forms/edit_yes_no_attribute_dlg.h"
#include "app/forms/feature_list_form.h"
#include "app/forms/form_ids.h"
#include "app/forms/ole_date.h"
#include "app/forms/point_form_ids.h"
#include "app/forms/popup_choice.h"
#include "app/map/menu_attribute.h"
#include "app/map/vector_layer.h"
#include "platform/text/format.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Characters of a field name without the terminator; FieldName reserves one more for it.
constexpr int kNameLength = 50;

bool IsVga() {
    return ui::ScreenWidth() >= 480 && ui::ScreenHeight() >= 640;
}

FieldKindWords KindWords() {
    return {ui::LoadString(IDS_PICTURE_WORD), ui::LoadString(IDS_SOUND_WORD), ui::LoadString(IDS_TIME_WORD)};
}

// The local calendar date at midnight as an OLE date. The C library counts years from 1900 and
// months from 0, so 124 and 0 become 2024 and January as 1.
double Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    double date = 0;
    OleDateFromParts(OleDateParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0}, date);
    return date;
}

} // namespace

CSearchDlg::CSearchDlg(ui::Window* parent, bool hideLayerChoice)
    : ui::Dialog(IDD_SEARCH, parent), hideLayerChoice_(hideLayerChoice) {
    // Clears the raw bytes of the slots, so a slot that was never edited reads as empty text and
    // zero numbers.
    std::memset(static_cast<void*>(criteria), 0, sizeof criteria);
    OnNotify(IDC_SEARCH_LIST, ui::Notify::RowClick, [this] { EditRow(list_.GetNextSelected(-1)); });
    OnNotify(IDC_SEARCH_LAYER, ui::Notify::SelChange, [this] { ChooseLayer(layerBox_.GetCurSel()); });
}

bool CSearchDlg::OnInitDialog() {
    Attach(IDC_SEARCH_LIST, list_);
    Attach(IDC_SEARCH_LAYER, layerBox_);
    const bool result = ui::Dialog::OnInitDialog();
    if (hideLayerChoice_) {
        layerBox_.Hide();
        if (ui::Control* label = Item(IDC_SEARCH_LAYER_LABEL))
            label->Hide();
    }
    // The font height is passed as a negative number, the GDI way of asking for character height
    // instead of cell height; 9.75 points are 13 pixels at 96 dpi.
    buttonFont_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {ui::IdOk, ui::IdCancel})
        if (ui::Control* button = Item(id))
            button->SetFont(buttonFont_);
    FillLayerBox(layerBox_, map);
    // An empty box makes this -1. FillList and EditRow both cope with a null layer_.
    const int last = layerBox_.GetCount() - 1;
    layerBox_.SetCurSel(last);
    layer_ = VectorLayerAt(map, last);
    const bool vga = IsVga();
    const int cell = vga ? 32 : 16;
    icons_ = std::make_unique<gdi::ImageList>(cell, cell);
    // Magenta marks the transparent pixels. IconOf returns Icon enumerators as image indexes, so
    // the bitmap's cells have to keep the order of that enum.
    icons_->AddMasked(ui::LoadBitmapResource(vga ? IDB_SEARCH_ICONS_VGA : IDB_SEARCH_ICONS), gdi::Rgb(255, 0, 255));
    list_.SetSmallImageList(icons_.get());
    const int width = gdi::PointsToPixels(87.0f, ui::ScreenDpiY());
    list_.InsertColumn(0, ui::LoadString(IDS_ATTRIBUTE_COLUMN), width);
    list_.InsertColumn(1, ui::LoadString(IDS_VALUE_COLUMN), width);
    list_.SetFullRowSelect();
    // Opening the dialog puts every criterion out of use, even when the caller had set flags
    // beforehand.
    std::fill(std::begin(used), std::end(used), 0);
    FillList();
    return result;
}

// An index without a layer changes nothing: the current layer, its flags and its rows stay.
void CSearchDlg::ChooseLayer(int index) {
    VectorLayer* layer = VectorLayerAt(map, index);
    if (layer == nullptr)
        return;
    layer_ = layer;
    // The criteria stay, but none is in use for the new layer's fields.
    std::fill(std::begin(used), std::end(used), 0);
    FillList();
}

std::wstring CSearchDlg::FieldName(int field) {
    wchar_t name[kNameLength + 1] = {};
    layer_->GetStorage()->GetFieldName(field, name, kNameLength);
    name[kNameLength] = L'\0';
    return name;
}

int CSearchDlg::IconOf(int field) {
    VectorStorage* storage = layer_->GetStorage();
    switch (storage->GetFieldType(field)) {
    case 0: {
        // The field name decides before the pick list does, so a text field recognised as image,
        // voice or time keeps that icon even if a list exists for it.
        switch (TextFieldKindByName(FieldName(field), KindWords())) {
        case TextFieldKind::Image:
            return ImageIcon;
        case TextFieldKind::Voice:
            return VoiceIcon;
        case TextFieldKind::Time:
            return TimeFieldIcon;
        case TextFieldKind::Plain:
            break;
        }
        std::unique_ptr<MenuAttribute> menu = layer_->CreateFieldMenu(field);
        return menu != nullptr && menu->Exists() ? MenuIcon : TextIcon;
    }
    case 1:
        return NumberIcon;
    case 2:
        return YesNoIcon;
    default:
        return DateIcon;
    }
}

std::wstring CSearchDlg::CriterionText(int field) {
    const int type = layer_->GetStorage()->GetFieldType(field);
    // Only the display is shortened: 1234567 shows as 1.23457e+06 while the criterion keeps its
    // full value for the comparison.
    if (type == 1)
        return text::Format(L"%g", criteria[field].number); // a stream's default: six significant digits
    return AttributeCellText(type, criteria[field], 0, TimeCellStyle::ZeroPadded,
                             AttributeWords{ui::LoadString(IDS_YES_WORD), ui::LoadString(IDS_NO_WORD)});
}

void CSearchDlg::FillList() {
    list_.DeleteAllItems();
    if (layer_ == nullptr)
        return;
    // Fields past the last slot are not listed, because criteria and used have no room for them.
    const int fields = std::min(layer_->GetStorage()->GetFieldCount(), kAttributeSlots);
    for (int i = 0; i < fields; ++i) {
        const int row = list_.InsertItem(i, FieldName(i), IconOf(i));
        if (used[i])
            list_.SetItemText(row, 1, CriterionText(i));
    }
}

void CSearchDlg::EditRow(int row) {
    // Also catches the -1 that arrives when no row is selected.
    if (layer_ == nullptr || row < 0 || row >= std::min(layer_->GetStorage()->GetFieldCount(), kAttributeSlots))
        return;
    VectorStorage* storage = layer_->GetStorage();
    // A reference into criteria, so the editors' results are stored straight in the slot.
    AttributeValue& value = criteria[row];
    switch (storage->GetFieldType(row)) {
    case 0:
        EditText(row);
        break;
    case 1: {
        CEditNumericAttributeDlg editor(this);
        editor.label = FieldName(row);
        // The used flag decides what the editor starts with; a number left over from another
        // layer's field is not offered.
        editor.value = used[row] ? value.number : 0;
        storage->GetFieldRange(row, editor.minimum, editor.maximum);
        if (editor.DoModal() == ui::IdOk) {
            value.number = editor.value;
            used[row] = 1;
        }
        break;
    }
    case 2: {
        CEditYesNoAttributeDlg editor(this);
        editor.label = FieldName(row);
        // The editor counts -1 for no choice, 0 for yes and 1 for no, whereas the slot holds 1 for
        // yes and 0 for no, hence the swap in both directions.
        editor.choice = !used[row] ? -1 : value.logical != 0 ? 0 : 1;
        if (editor.DoModal() == ui::IdOk) {
            value.logical = editor.choice == 0 ? 1 : 0;
            used[row] = 1;
        }
        break;
    }
    case 3:
        EditDate(row, false);
        break;
    case 4:
        EditDate(row, true);
        break;
    case 5: {
        CEditTimeAttributeDlg editor(this);
        if (used[row]) {
            // Time slots run from seconds to hours: 14:05:30 is stored as 30, 5, 14.
            editor.hours = value.time[2];
            editor.minutes = value.time[1];
            editor.seconds = value.time[0];
        }
        if (editor.DoModal() == ui::IdOk) {
            value.time[2] = editor.hours, value.time[1] = editor.minutes, value.time[0] = editor.seconds;
            used[row] = 1;
        }
        break;
    }
    default:
        return;
    }
    FillList();
}

// Tries three kinds of entry in turn: a time editor if the name says so, then the field's pick
// list, then free text. Each stores plain text in the slot.
void CSearchDlg::EditText(int row) {
    AttributeValue& value = criteria[row];
    const std::wstring name = FieldName(row);
    if (TextFieldKindByName(name, KindWords()) == TextFieldKind::Time) {
        CEditTimeAttributeDlg editor(this);
        int h = 0, m = 0, s = 0;
        // Text that does not read as a time leaves the editor at its own initial values.
        if (used[row] && ReadTimeText(value.text, h, m, s))
            editor.hours = h, editor.minutes = m, editor.seconds = s;
        if (editor.DoModal() == ui::IdOk) {
            // Padding gives one spelling per time, so 9 h 5 min 0 s becomes "09:05:00".
            SetAttributeText(value, text::Format(L"%02d:%02d:%02d", editor.hours, editor.minutes, editor.seconds));
            used[row] = 1;
        }
        return;
    }
    if (EditMenu(row))
        return;
    CEditTextAttributeDlg editor(this);
    editor.label = name;
    editor.value = used[row] ? std::wstring(value.text) : std::wstring();
    editor.maxLength = layer_->GetStorage()->GetFieldWidth(row);
    if (editor.DoModal() == ui::IdOk) {
        SetAttributeText(value, editor.value);
        // Confirming an empty text is the way to take a text criterion out of use again.
        used[row] = editor.value.empty() ? 0 : 1;
    }
}

// Returns false only when the field has no loadable list, which sends EditText on to free text.
// True means the row is dealt with, even if the popup was cancelled or a dependent list had
// nothing to offer.
bool CSearchDlg::EditMenu(int row) {
    std::unique_ptr<MenuAttribute> menu = layer_->CreateFieldMenu(row);
    if (menu == nullptr || menu->Load() == 0)
        return false;
    VectorStorage* storage = layer_->GetStorage();
    if (menu->GetCount() == 0) {
        // An empty list depends on the text field before it: it is the list named after that
        // field's criterion.
        if (row == 0 || storage->GetFieldType(row - 1) != 0 || !used[row - 1] || criteria[row - 1].text[0] == 0)
            return true;
        const std::wstring parent = criteria[row - 1].text;
        // The name now includes the preceding field's criterion, so the list has to be loaded a
        // second time under it.
        menu->SetName(FieldName(row), &parent);
        if (menu->Load() == 0)
            return true;
    }
    std::vector<std::wstring> items;
    for (int i = 0; i < menu->GetCount(); ++i)
        items.push_back(menu->GetItem(i));
    // The popup opens at the lower left corner of the tapped row.
    const ui::Rect at = list_.GetItemRect(row);
    const int chosen = ChooseFromPopup(items, ui::Point{at.left, at.bottom}, &list_);
    // Leaving the popup without a choice drops the criterion, unlike the dialogs, where cancelling
    // keeps the previous state.
    used[row] = chosen >= 0 ? 1 : 0;
    if (chosen < 0)
        return true;
    // Copied before the slot is overwritten; picking the same item again must not clear the next
    // field's criterion.
    const std::wstring old = criteria[row].text;
    const std::wstring& now = items[static_cast<size_t>(chosen)];
    SetAttributeText(criteria[row], now);
    if (now == old || row + 1 >= std::min(storage->GetFieldCount(), kAttributeSlots) ||
        storage->GetFieldType(row + 1) != 0)
        return true;
    std::unique_ptr<MenuAttribute> next = layer_->CreateFieldMenu(row + 1);
    // A list that loads but is empty marks the next field as dependent on this one. If a list
    // exists under the new value, the text chosen from the former list no longer belongs to it and
    // is cleared.
    if (next != nullptr && next->Load() != 0 && next->GetCount() == 0) {
        next->SetName(FieldName(row + 1), &now);
        if (next->Exists())
            SetAttributeText(criteria[row + 1], L"");
    }
    return true;
}

// Runs the calendar and, for fields with a time, the time editor after it. The slot holds day,
// month, year, hour, minute, second, so 5 March 2024 starts with 5, 3, 2024, while OleDateParts
// takes the year first.
void CSearchDlg::EditDate(int row, bool withTime) {
    AttributeValue& value = criteria[row];
    const int* slot = value.dateTime;
    double date = Today();
    if (used[row])
        OleDateFromParts(OleDateParts{slot[2], slot[1], slot[0], 0, 0, 0}, date);
    CCalendarDlg picker(this);
    picker.SetCaption(FieldName(row));
    picker.SetDate(date);
    if (picker.DoModal() != ui::IdOk)
        return;
    OleDateParts picked;
    if (!OleDateToParts(picker.GetDate(), picked))
        return;
    // A field without a time is complete after the calendar.
    if (!withTime) {
        value.date[0] = picked.day, value.date[1] = picked.month, value.date[2] = picked.year;
        used[row] = 1;
        return;
    }
    CEditTimeAttributeDlg editor(this);
    if (used[row])
        editor.hours = slot[3], editor.minutes = slot[4], editor.seconds = slot[5];
    if (editor.DoModal() != ui::IdOk)
        return;
    // Written only after both dialogs were confirmed, so cancelling the time editor discards the
    // newly picked date too.
    const int edited[6] = {picked.day, picked.month, picked.year, editor.hours, editor.minutes, editor.seconds};
    std::copy(std::begin(edited), std::end(edited), value.dateTime);
    used[row] = 1;
}
