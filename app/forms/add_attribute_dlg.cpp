/*
 * Lets the user name one attribute field and choose its kind and size. The public members carry
 * the values in and out, and DoDataExchange moves them between the members and the controls.
 * Changes of kind or name end in SetControlsForKind, which compares the kind box with the kind
 * shown before and adjusts names and boxes to suit. OnOK prepares what the exchange needs, runs
 * it, and only then turns the entered digits into a stored width.
 */
#include "app/forms/add_attribute_dlg.h"

#include "app/forms/attribute_definitions.h"
#include "app/forms/attribute_form_ids.h"
#include "app/forms/input_panel_switch.h"
#include "app/forms/keyboard_setting.h"
#include "app/forms/keyboard_tap.h"
#include "platform/text/format.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

#include <cwchar>

namespace {

constexpr int kMaxNameChars = 10;
// The decimals box is read for the integer-width rule before the exchange, as a number of at most
// nine characters.
constexpr size_t kDecimalsChars = 9;
constexpr const wchar_t* kNameEntries[] = {L"Picture",   L"Picture 1", L"Picture 2",
                                           L"Picture 3", L"Picture 4", L"Sound"};
constexpr int kRestrictedKinds = 4; // Text, Menu, Image, Voice

// These kinds have their name filled in by the dialog, so SetControlsForKind clears it when one of
// them is left for another kind.
bool IsMediaOrTime(int kind) {
    return kind == kKindImage || kind == kKindVoice || kind == kKindTime;
}

} // namespace

CAddAttributeDlg::CAddAttributeDlg(int geometryKind, int saveCaption, int restricted, int integerWidth,
                                   ui::Window* parent)
    : ui::Dialog(IDD_ADD_ATTRIBUTE, parent), geometryKind_(geometryKind), saveCaption_(saveCaption),
      restricted_(restricted), integerWidth_(integerWidth), automatic_(std::make_unique<AutoAttributeList>()) {
    OnNotify(IDC_FIELD_KIND, ui::Notify::SelChange, [this] { OnKindChange(); });
    OnNotify(IDC_FIELD_NAME, ui::Notify::SelChange, [this] { OnNamePick(); });
    OnNotify(IDC_FIELD_NAME, ui::Notify::EditChange, [this] { OnNameTyped(); });
}

bool CAddAttributeDlg::OnInitDialog() {
    // The kind box has to be attached before any exchange, because DoDataExchange asks it for the
    // selected kind.
    Attach(IDC_FIELD_NAME, nameBox_);
    Attach(IDC_FIELD_KIND, kindBox_);
    Attach(IDC_WIDTH, widthEdit_);
    Attach(IDC_DECIMALS, decimalsEdit_);
    if (editMode != 0) {
        // A field that holds data cannot shrink.
        minimumWidth = width;
        minimumDecimals = decimals;
    } else {
        minimumWidth = 1;
        minimumDecimals = 0;
    }
    for (const wchar_t* entry : kNameEntries)
        nameBox_.AddString(entry);
    // The restricted kinds are the first four kind codes, so cutting the loop short is enough. Box
    // positions serve as kind codes throughout, so the entries must stay in the order of the enum.
    const int kinds = restricted_ != 0 ? kRestrictedKinds : kKindCount;
    for (int k = 0; k < kinds; ++k)
        kindBox_.AddString(ui::LoadString(IDS_FIRST_KIND + k));
    ui::Dialog::OnInitDialog();
    RemoveTitleOk();
    bold_ = gdi::Font{L"Arial", -gdi::PointsToPixels(9.75f, ui::ScreenDpiY()), 700};
    for (int id : {static_cast<int>(ui::IdOk), static_cast<int>(ui::IdCancel)})
        if (ui::Control* button = Item(id))
            button->SetFont(bold_);
    if (saveCaption_ != 0)
        if (ui::Control* ok = Item(ui::IdOk))
            ok->SetText(ui::LoadString(IDS_SAVE_BUTTON));
    // A kind past the offered ones falls back to Text: on a restricted layer, Numeric (4) is not
    // below 4 and becomes 0.
    kindBox_.SetCurSel(kind < kinds ? kind : 0);
    // No kind has the code -1, so the first pass counts as a change of kind, yet it does not clear
    // a name passed in, since -1 is no media or time kind.
    shownKind_ = -1;
    SetControlsForKind(-1);
    if (!LargeKeyboardOn())
        ShowInputPanel(true);
    if (ui::Control* check = Item(IDC_MANDATORY))
        check->Hide();
    if (editMode != 0) {
        nameBox_.Enable(false);
        kindBox_.Enable(false);
    }
    return true;
}

void CAddAttributeDlg::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    ui::DdxText(dx, IDC_FIELD_NAME, name);
    ui::DdvMaxChars(dx, name, kMaxNameChars);
    ui::DdxComboIndex(dx, IDC_FIELD_KIND, kind);
    ui::DdxText(dx, IDC_WIDTH, width);
    // The range depends on the decimals, but their box is exchanged only further down. OnOK
    // therefore reads that box into `decimals` beforehand; without that, the width would be
    // checked against the old value.
    const WidthRange range = WidthRangeOf(SelectedKind(), minimumWidth, decimals, integerWidth_ != 0);
    ui::DdvMinMax(dx, width, range.minimum, range.maximum);
    ui::DdxText(dx, IDC_DECIMALS, decimals);
    // The decimals must stay below the digits: a width of 8 allows at most 7.
    ui::DdvMinMax(dx, decimals, minimumDecimals, width - 1);
}

void CAddAttributeDlg::OnOK() {
    // Nine characters always fit an int, and text that does not start with a number gives 0. The
    // exchange reads the full box again later.
    decimals = static_cast<int>(std::wcstol(decimalsEdit_.GetText().substr(0, kDecimalsChars).c_str(), nullptr, 10));
    const std::wstring typed = nameBox_.GetText();
    const int chosen = SelectedKind();
    // The automatic list is searched by stored type, not by kind code: 1 for Numeric and 0 for
    // Text. Other kinds skip that search.
    const int storedType = chosen == kKindNumeric ? 1 : 0;
    if (IsSpecialName(typed) ||
        ((chosen == kKindText || chosen == kKindNumeric) && automatic_->HasField(typed, geometryKind_, storedType)))
        mandatory = 0;
    if (typed.empty()) {
        ui::MessageBoxById(IDS_ENTER_ATTRIBUTE_NAME);
        nameBox_.SetFocus();
        return;
    }
    ShowInputPanel(false);
    if (!UpdateData(true))
        return;
    // The range check works on digits, so the sign and the point are added only after the exchange
    // has passed: 8 digits with 2 decimals become 10.
    if (kind == kKindNumeric)
        width = NumericStoredWidth(width, decimals, integerWidth_ != 0);
    EndDialog(ui::IdOk);
}

void CAddAttributeDlg::OnCancel() {
    ShowInputPanel(false);
    ui::Dialog::OnCancel();
}

bool CAddAttributeDlg::PreTranslateInput(const ui::InputEvent& event) {
    // The three boxes share keyboardOpen_. The first one that answers with a nonzero result ends
    // the chain, and the event is not passed on to the base dialog.
    if (OpenKeyboardOnTap(event, nameBox_, keyboardOpen_) != 0 ||
        OpenKeyboardOnTap(event, widthEdit_, keyboardOpen_) != 0 ||
        OpenKeyboardOnTap(event, decimalsEdit_, keyboardOpen_) != 0)
        return true;
    return ui::Dialog::PreTranslateInput(event);
}

int CAddAttributeDlg::SelectedKind() const {
    return kindBox_.GetCurSel();
}

bool CAddAttributeDlg::IsAutomaticTextName(const std::wstring& text) const {
    // The kind code read as a stored type: in effect only automatic text fields of the kind Text.
    return IsAutomaticName(*automatic_, text, geometryKind_, SelectedKind());
}

void CAddAttributeDlg::OnKindChange() {
    // The box already holds the new kind, while shownKind_ still holds the one before it.
    SetControlsForKind(shownKind_);
}

void CAddAttributeDlg::OnNamePick() {
    const int entry = nameBox_.GetCurSel();
    if (entry < 0)
        return;
    const std::wstring picked = nameBox_.GetLBText(entry);
    const int previous = shownKind_;
    // The list offers only picture names and "Sound", so a pick that is no image name means Voice.
    kindBox_.SetCurSel(IsImageName(picked) ? kKindImage : kKindVoice);
    nameBox_.SetText(picked);
    SetControlsForKind(previous);
}

void CAddAttributeDlg::OnNameTyped() {
    const std::wstring typed = nameBox_.GetText();
    if (shownKind_ == kKindImage || shownKind_ == kKindVoice) {
        // Typing a name of its own leaves the media kinds, but keeps what was typed.
        kindBox_.SetCurSel(kKindText);
        // Setting this as well makes SetControlsForKind see no change of kind; otherwise it would
        // clear the name being typed.
        shownKind_ = kKindText;
    }
    const int entry = nameBox_.FindStringExact(-1, typed);
    // The entry's text is compared again with case, so "picture" is not taken for "Picture"
    // whatever the search itself accepts.
    if (entry >= 0 && nameBox_.GetLBText(entry) == typed && IsSpecialName(typed)) {
        nameBox_.SetCurSel(entry);
        OnNamePick();
        return;
    }
    SetControlsForKind(shownKind_);
}

void CAddAttributeDlg::SetControlsForKind(int previous) {
    const int chosen = SelectedKind();
    // Going from Time to Text, for example, empties the box of "Time" and enables it again.
    if (previous != chosen && IsMediaOrTime(previous)) {
        nameBox_.SetText(L"");
        nameBox_.Enable(true);
    }
    bool sizes = false, digits = false;
    switch (chosen) {
    case kKindText:
    case kKindMenu:
        sizes = restricted_ == 0;
        break;
    case kKindImage:
        // A numbered name such as "Picture 3" is already an image name and is kept.
        if (!IsImageName(nameBox_.GetText()))
            nameBox_.SetText(L"Picture");
        break;
    case kKindVoice:
        nameBox_.SetText(L"Sound");
        break;
    case kKindNumeric:
        sizes = digits = true;
        // With the integer-width rule and no decimals, WidthRangeOf accepts only 10, so that width
        // is filled in on the change to Numeric. An empty decimals box also reads as 0.
        if (previous != chosen && integerWidth_ != 0 && std::wcstol(decimalsEdit_.GetText().c_str(), nullptr, 10) == 0)
            widthEdit_.SetText(L"10");
        break;
    case kKindTime:
        nameBox_.SetText(L"Time");
        nameBox_.Enable(false);
        break;
    default:
        nameBox_.Enable(true);
        break;
    }
    // This comes after the switch because it overrides the boxes chosen there and must test the
    // name the switch may have put in.
    if (IsAutomaticTextName(nameBox_.GetText()))
        sizes = digits = false;
    if (ui::Control* label = Item(IDC_WIDTH_LABEL)) {
        label->SetText(ui::LoadString(chosen == kKindNumeric ? IDS_MAXIMUM_DIGITS : IDS_MAXIMUM_CHARACTERS));
        label->Show(sizes);
    }
    widthEdit_.Show(sizes);
    if (ui::Control* label = Item(IDC_DECIMALS_LABEL))
        label->Show(digits);
    decimalsEdit_.Show(digits);
    // The code above can enable the name box again, so edit mode has to lock both boxes last.
    if (editMode != 0) {
        nameBox_.Enable(false);
        kindBox_.Enable(false);
    }
    shownKind_ = chosen;
}
