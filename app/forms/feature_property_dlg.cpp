/*
 * Shows one feature's fields, coordinates and GNSS quality as rows, and edits the fields in place
 * in values. FillList builds the rows, fields first, so a row number doubles as a field number. A
 * tap leads through EditField to the editor for the field's type, and the list is then built
 * again. filled_ holds one flag per field: the editors set it, and CloseAfterFilling keeps
 * offering a field whose flag is 0 before the dialog may end. Deleting the feature is the one way
 * out that skips this.
 */
#include "app/forms/feature_property_dlg.h"

#include "app/forms/attribute_text.h"
#include "app/forms/attribute_value_editors.h"
#include "app/forms/edit_text_attribute_dlg.h"
#include "app/forms/form_ids.h"
#include "app/forms/attribute_form_ids.h"
#include "app/forms/local_pos_page.h"
#include "app/forms/popup_choice.h"
#include "app/map/auto_attribute.h"
#include "app/map/vector_layer.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNameChars = 50;

// Job units read as metres and plain degrees, for a dialog given no document.
class PlainPositionText : public LocalPositionSource {
public:
    bool IsPositionValid() override { return false; }
    bool GetCurrentFix(double&, double&, double&, GpsPositionRecord&) override { return false; }
    bool IsGeographic() override { return false; }
    double MetresToLinearUnit(double metres) override { return metres; }
    double MetresToDistUnits(double metres) override { return metres; }
    std::wstring FormatGeoAngle(double degrees, wchar_t positive, wchar_t negative) override {
        // The letter carries the sign, so the number is printed without it: -33.5 with N and S
        // gives "S 33.50000000".
        return text::Format(L"%lc %.8f", degrees < 0 ? negative : positive, std::fabs(degrees));
    }
    std::wstring FormatDirectedDistance(double value, wchar_t positive, wchar_t negative) override {
        return text::Format(L"%lc %.3lf", value < 0 ? negative : positive, value);
    }
    std::wstring ShortUnitLabel() override { return L"m"; }
};

int Pixels(float points, int dpi) {
    return gdi::PointsToPixels(points, dpi);
}

} // namespace

CFeaturePropertyDlg::CFeaturePropertyDlg(ui::Window* parent)
    : ui::Dialog(IDD_FEATURE_PROPERTIES, parent), automatic_(std::make_unique<AutoAttributeList>()) {
    OnCommand(ID_DELETE_FEATURE, [this] { OnDelete(); });
    // A tap on a coordinate or GNSS row gives a number past the last field, which CanEdit refuses,
    // as it does -1 for no row.
    OnNotify(IDC_FEATURE_LIST, ui::Notify::RowClick, [this] {
        if (viewOnly == 0)
            EditField(list_.GetNextSelected(-1));
    });
}

CFeaturePropertyDlg::~CFeaturePropertyDlg() = default;

bool CFeaturePropertyDlg::IsStored() const {
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    return storage != nullptr && featureIndex >= 0 && featureIndex < storage->GetFeatureCount();
}

int CFeaturePropertyDlg::FieldCount() const {
    VectorStorage* storage = layer != nullptr ? layer->GetStorage() : nullptr;
    // values is indexed by field number, so fields beyond its slots are neither shown nor edited.
    // Without a layer or storage the count is 0, which keeps loops over the fields from running.
    return storage != nullptr ? std::min(storage->GetFieldCount(), kAttributeSlots) : 0;
}

std::wstring CFeaturePropertyDlg::FieldName(int field) const {
    wchar_t name[kNameChars + 1] = {};
    // The buffer has one place more than the length passed, so a name of the full 50 characters
    // still gets its end mark below.
    layer->GetStorage()->GetFeatureFieldName(featureIndex, field, name, kNameChars);
    name[kNameChars] = L'\0';
    return name;
}

int CFeaturePropertyDlg::DisplayKind() const {
    if (IsStored())
        return layer->GetStorage()->GetFeatureKind(featureIndex);
    return position != nullptr ? kGeometryPoint : kGeometryLine;
}

bool CFeaturePropertyDlg::IsAutomatic(int field) const {
    VectorStorage* storage = layer->GetStorage();
    return automatic_->HasField(FieldName(field), storage->GetGeometryType(), storage->GetFieldType(field));
}

bool CFeaturePropertyDlg::CanEdit(int field) const {
    // The order of these tests matters: the field count is 0 without a layer or storage, so the
    // range test stops before IsAutomatic and the lines below use them.
    if (viewOnly != 0 || field < 0 || field >= FieldCount() || IsAutomatic(field))
        return false;
    const int type = layer->GetStorage()->GetFieldType(field);
    // A type inside this range needs a case in EditField; without one, CloseAfterFilling would
    // offer a mandatory field of that type without end.
    return type >= kFieldText && type <= kFieldTime;
}

bool CFeaturePropertyDlg::OnInitDialog() {
    Attach(IDC_FEATURE_LIST, list_);
    ui::Dialog::OnInitDialog();
    const bool stored = IsStored();
    // Only a stored feature that may be edited gets the menu with Delete, the same condition
    // OnDelete tests again.
    SetSoftKeys(stored && viewOnly == 0 ? IDM_FEATURE_DELETE : IDM_FEATURE_OK);
    if (!initialised_)
        bold_ = gdi::Font{L"Arial", -Pixels(9.75f, ui::ScreenDpiY()), 700};
    if (ui::Control* title = Item(IDC_FEATURE_TITLE)) {
        title->SetText(namedFields != 0 && layer != nullptr ? layer->GetName() : ui::LoadString(IDS_POINT_TITLE));
        title->SetFont(bold_);
    }
    list_.InsertColumn(0, ui::LoadString(IDS_PROPERTY_COLUMN), Pixels(48.0f, ui::ScreenDpiX()));
    list_.InsertColumn(1, ui::LoadString(IDS_VALUE_COLUMN), Pixels(130.5f, ui::ScreenDpiX()));
    list_.SetFullRowSelect();
    // Done on the first showing only, so flags earned earlier survive when the object is shown
    // again.
    if (!initialised_) {
        const int fields = FieldCount();
        filled_.assign(static_cast<size_t>(fields), 1);
        // The loop runs only for a feature not stored yet; a stored one keeps all flags at 1 and
        // is asked for nothing at first. For new fields that are automatic, mandatory and optional
        // in turn, the flags become 1, 0, 1.
        for (int i = 0; i < fields && !stored; ++i)
            filled_[static_cast<size_t>(i)] = IsAutomatic(i) || layer->IsFieldMandatory(i) == 0 ? 1 : 0;
    }
    FillList();
    initialised_ = true;
    return true;
}

void CFeaturePropertyDlg::AddRow(const std::wstring& name, const std::wstring& value) {
    const int row = list_.InsertItem(list_.GetItemCount(), name);
    list_.SetItemText(row, 1, value);
}

void CFeaturePropertyDlg::FillList() {
    list_.DeleteAllItems();
    if (layer == nullptr || layer->GetStorage() == nullptr)
        return;
    VectorStorage& storage = *layer->GetStorage();
    PlainPositionText plain;
    LocalPositionSource& units = positionText != nullptr ? *positionText : plain;
    // Converting one metre gives the factor from metres to each unit.
    const AutoAttributeUnits autoUnits{units.MetresToLinearUnit(1), units.MetresToDistUnits(1), units.ShortUnitLabel()};
    const AttributeWords words{ui::LoadString(IDS_YES_WORD), ui::LoadString(IDS_NO_WORD)};
    const int kind = DisplayKind();
    for (int i = 0; i < FieldCount(); ++i) {
        const std::wstring stored = FieldName(i);
        // In a survey job row 0 reads as the ID and each later row as the description; the stored
        // name still goes to FormatForDisplay below.
        const std::wstring shown =
            namedFields != 0 ? stored : ui::LoadString(i == 0 ? IDS_ID_COLUMN : IDS_DESCRIPTION_COLUMN);
        const int type = storage.GetFieldType(i);
        std::wstring value;
        if (type == kFieldText)
            value = AutoAttributeList::FormatForDisplay(stored, kind, values, i, autoUnits);
        else if (type == kFieldNumeric)
            value = NumericAttributeText(values[i].number, storage.GetFieldDecimals(i));
        else
            value = AttributeCellText(type, values[i], storage.GetFieldDecimals(i), TimeCellStyle::ZeroPadded, words);
        AddRow(shown, value);
    }
    AddPositionRows();
    AddGnssRows();
}

void CFeaturePropertyDlg::AddPositionRows() {
    if (position == nullptr)
        return;
    PlainPositionText plain;
    LocalPositionSource& units = positionText != nullptr ? *positionText : plain;
    const std::wstring unit = units.ShortUnitLabel();
    // Job linear units to metres, then to the display unit.
    const double perMetre = units.MetresToLinearUnit(1);
    // For a job in feet perMetre is about 3.2808, so 328.08 becomes 100 metres before it goes to
    // the display unit. A factor of 0 cannot be divided by, so the value is then taken as metres.
    const auto display = [&](double v) { return units.MetresToDistUnits(perMetre != 0 ? v / perMetre : v); };
    if (units.IsGeographic()) {
        AddRow(ui::LoadString(IDS_LATITUDE_WORD), units.FormatGeoAngle(position->y, L'N', L'S'));
        AddRow(ui::LoadString(IDS_LONGITUDE_WORD), units.FormatGeoAngle(position->x, L'E', L'W'));
    } else {
        // Blanks stand in for the direction letters, since the row's name already tells the axis.
        AddRow(ui::LoadString(IDS_EASTING_WORD), units.FormatDirectedDistance(display(position->x), L' ', L' ') + L" " + unit);
        AddRow(ui::LoadString(IDS_NORTHING_WORD), units.FormatDirectedDistance(display(position->y), L' ', L' ') + L" " + unit);
    }
    // A height of zero counts as no height and gets no row.
    if (std::fabs(position->z) > 1e-15)
        AddRow(ui::LoadString(IDS_ALTITUDE_WORD), text::Format(L"%.3lf %ls", display(position->z), unit.c_str()));
}

void CFeaturePropertyDlg::AddGnssRows() {
    if (gpsData == nullptr || gpsData->satellites < 1)
        return;
    PlainPositionText plain;
    LocalPositionSource& units = positionText != nullptr ? *positionText : plain;
    AddRow(ui::LoadString(IDS_SATELLITES_WORD), text::Format(L"%d", gpsData->satellites));
    AddRow(ui::LoadString(IDS_PDOP_WORD), text::Format(L"%.1f", static_cast<double>(gpsData->pdop)));
    static constexpr int kStatusWords[] = {IDS_SDGPS_WORD, IDS_DGPS_WORD, IDS_FLOAT_WORD, IDS_FIXED_WORD};
    // Status 2 to 5 picks word 0 to 3, so 4 gives the float word. Any other status ends the rows
    // here, without the status or the two accuracy figures.
    if (gpsData->status < 2 || gpsData->status > 5)
        return;
    const std::wstring unit = units.ShortUnitLabel();
    AddRow(ui::LoadString(IDS_STATUS_WORD), ui::LoadString(kStatusWords[gpsData->status - 2]));
    // The accuracy figures are converted straight from metres, unlike the coordinates, which start
    // in job units.
    AddRow(ui::LoadString(IDS_HRMS_WORD),
           text::Format(L"%.3f %ls", units.MetresToDistUnits(gpsData->hrms), unit.c_str()));
    AddRow(ui::LoadString(IDS_VRMS_WORD),
           text::Format(L"%.3f %ls", units.MetresToDistUnits(gpsData->vrms), unit.c_str()));
}

void CFeaturePropertyDlg::MarkFilled(int field) {
    modified = 1;
    if (field >= 0 && static_cast<size_t>(field) < filled_.size())
        filled_[static_cast<size_t>(field)] = 1;
}

void CFeaturePropertyDlg::EditField(int field) {
    if (!CanEdit(field))
        return;
    VectorStorage& storage = *layer->GetStorage();
    const std::wstring name = FieldName(field);
    AttributeValue& value = values[field];
    bool changed = false;
    switch (storage.GetFieldType(field)) {
    case kFieldText:
        // EditText keeps the modified and filled flags itself, so changed stays false for text.
        EditText(field, name);
        break;
    case kFieldNumeric:
        changed = EditNumericValue(this, storage, field, name, value);
        break;
    case kFieldLogical:
        changed = EditYesNoValue(this, name, value);
        break;
    case kFieldDate:
    case kFieldDateTime:
        // An empty date opens on today, so a mandatory date can be filled at all.
        changed = EditDateValue(this, name, value, storage.GetFieldType(field) == kFieldDateTime, true);
        break;
    case kFieldTime:
        changed = EditTimeSlot(this, value);
        break;
    default:
        break;
    }
    if (changed)
        MarkFilled(field);
    // All rows are rebuilt, even after a cancelled edit, because a pick list may have changed the
    // field before or after this one.
    FillList();
}

int CFeaturePropertyDlg::ChooseAtRow(int row, const std::vector<std::wstring>& items) {
    // The popup opens at the lower left corner of the row, so the user sees which field it belongs
    // to.
    const ui::Rect cell = list_.GetItemRect(row);
    return ChooseFromPopup(items, ui::Point{cell.left, cell.bottom}, &list_);
}

void CFeaturePropertyDlg::EditText(int field, const std::wstring& name) {
    AttributeValue& value = values[field];
    const FieldKindWords words{ui::LoadString(IDS_PICTURE_WORD), ui::LoadString(IDS_SOUND_WORD),
                               ui::LoadString(IDS_TIME_WORD)};
    const ChooseItem choose = [this, field](const std::vector<std::wstring>& items) {
        return ChooseAtRow(field, items);
    };
    const std::wstring folder = LayerFolderOf(layer->GetFileName());
    // The field's name decides first: picture, sound and time fields have their own editors. Other
    // text fields try their pick list, and the plain text editor comes last.
    switch (TextFieldKindByName(name, words)) {
    case TextFieldKind::Image:
    case TextFieldKind::Voice: {
        const bool image = TextFieldKindByName(name, words) == TextFieldKind::Image;
        const MediaEdit done = image ? EditImageValue(this, value, folder, choose) : EditVoiceValue(this, value, folder, choose);
        if (done == MediaEdit::Added) {
            (image ? photoAdded : soundAdded) = 1;
            MarkFilled(field);
        } else if (done == MediaEdit::Removed) {
            modified = 1;
        }
        return;
    }
    case TextFieldKind::Time:
        if (EditTimeText(this, value))
            MarkFilled(field);
        return;
    case TextFieldKind::Plain:
        break;
    }
    if (EditMenu(field))
        return;
    CEditTextAttributeDlg editor(this);
    editor.label = name;
    editor.value = value.text;
    editor.maxLength = layer->GetStorage()->GetFieldWidth(field);
    if (editor.DoModal() != ui::IdOk)
        return;
    SetAttributeText(value, editor.value);
    modified = 1;
    int& flag = filled_[static_cast<size_t>(field)];
    // An optional field once filled stays so even when emptied, but a mandatory one follows its
    // text: clearing it sets the flag to 0, and OK asks for it again.
    const bool keep = flag != 0 && layer->IsFieldMandatory(field) == 0;
    if (!keep)
        flag = editor.value.empty() ? 0 : 1;
}

bool CFeaturePropertyDlg::EditMenu(int field) {
    VectorStorage& storage = *layer->GetStorage();
    std::unique_ptr<MenuAttribute> menu = layer->CreateFieldMenu(field);
    // False sends EditText on to the plain editor. Every later return is true, even when nothing
    // was picked, so that editor does not open as well.
    if (menu == nullptr || menu->Load() == 0)
        return false;
    int& flag = filled_[static_cast<size_t>(field)];
    // A list that loads but has no items marks the field as dependent.
    if (menu->GetCount() == 0) {
        // A dependent list: its items hang on the value of the field before it.
        if (field == 0 || storage.GetFieldType(field - 1) != kFieldText) {
            // With no text field before it there is nothing to choose from, so the field counts as
            // filled; otherwise closing would offer it for ever.
            flag = 1;
            return true;
        }
        std::wstring parentValue = values[field - 1].text;
        if (parentValue.empty()) {
            std::unique_ptr<MenuAttribute> parent = layer->CreateFieldMenu(field - 1);
            if (parent == nullptr || parent->Load() == 0 || parent->GetCount() == 0) {
                flag = 1;
                return true;
            }
            std::vector<std::wstring> items;
            for (int i = 0; i < parent->GetCount(); ++i)
                items.push_back(parent->GetItem(i));
            // The parent's value is missing, so its own list is offered first, at the parent's
            // row.
            const int chosen = ChooseAtRow(field - 1, items);
            if (chosen >= 0) {
                SetAttributeText(values[field - 1], items[static_cast<size_t>(chosen)]);
                MarkFilled(field - 1);
            }
            // Read again because the user may have closed the popup without a choice, which leaves
            // the value empty.
            parentValue = values[field - 1].text;
            // Shows the parent's new value before the popup for this field opens.
            FillList();
        }
        // The flag is left alone here, so a mandatory field is offered again on closing until the
        // parent has a value.
        if (parentValue.empty())
            return true;
        menu->Clear();
        // The parent's value now takes part in the name, so the second Load looks for the list
        // that belongs to that value.
        menu->SetName(FieldName(field), &parentValue);
        if (menu->Load() == 0) {
            // No list exists for this parent value, so the field cannot be picked and must not
            // hold up closing.
            flag = 1;
            return true;
        }
    }
    std::vector<std::wstring> items;
    for (int i = 0; i < menu->GetCount(); ++i)
        items.push_back(menu->GetItem(i));
    const int chosen = ChooseAtRow(field, items);
    if (chosen < 0)
        return true;
    // Copied before the new text replaces it, so the test below can tell a real change from
    // picking the same item again.
    const std::wstring before = values[field].text;
    const std::wstring& picked = items[static_cast<size_t>(chosen)];
    SetAttributeText(values[field], picked);
    MarkFilled(field);
    // A new value may make the next field's text wrong. If that field is a dependent text field
    // and has a list for the new value, it is emptied: with "Oak" chosen under "Tree", changing to
    // "Road" clears "Oak" when a list for "Road" exists.
    if (picked != before && field + 1 < FieldCount()) {
        std::unique_ptr<MenuAttribute> next = layer->CreateFieldMenu(field + 1);
        if (next != nullptr && next->Load() != 0 && next->GetCount() == 0 &&
            storage.GetFieldType(field + 1) == kFieldText) {
            next->SetName(FieldName(field + 1), &picked);
            if (next->Exists() != 0)
                SetAttributeText(values[field + 1], L"");
        }
    }
    return true;
}

void CFeaturePropertyDlg::CloseAfterFilling(int result) {
    // Fields are offered in ascending order, so a parent comes before the field that depends on
    // it. EditField changes the flag, which is why it is read afresh on each turn.
    for (size_t i = 0; i < filled_.size(); ++i) {
        // A field that can take no edit (view-only, automatic, a type without an editor) counts
        // as filled, or the dialog could never close.
        while (filled_[i] == 0 && CanEdit(static_cast<int>(i)))
            EditField(static_cast<int>(i));
        filled_[i] = 1;
    }
    EndDialog(result);
}

void CFeaturePropertyDlg::OnOK() {
    CloseAfterFilling(ui::IdOk);
}

// Cancel also insists on the mandatory fields and restores nothing in values; the caller tells the
// two endings apart by the result.
void CFeaturePropertyDlg::OnCancel() {
    CloseAfterFilling(ui::IdCancel);
}

void CFeaturePropertyDlg::OnDelete() {
    if (!IsStored() || viewOnly != 0)
        return;
    if (ui::MessageBoxById(IDS_DELETE_FEATURE, ui::MbYesNo | ui::MbIconQuestion) != ui::IdYes)
        return;
    if (layer->DeleteFeature(featureIndex) != 1) {
        ui::MessageBoxById(IDS_CANNOT_DELETE_FEATURE);
        return;
    }
    // Set before the dialog ends, so the caller can tell a deletion from a plain OK, as both
    // return the same result. EndDialog is called directly because a deleted feature needs no
    // mandatory fields.
    deleted = 1;
    EndDialog(ui::IdOk);
}
