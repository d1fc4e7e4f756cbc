/*
 * Holds the property pages for survey, units, view, stakeout precision and voice settings. Each
 * page keeps its settings in members, and DoDataExchange moves them to and from the controls. The
 * OnInitDialog overrides add what the exchange cannot do, such as filling lists and greying
 * choices that are not allowed. The stakeout page also converts its values whenever it is entered
 * or left.
 */
#include "app/forms/options_pages.h"

#include "app/forms/keyboard_tap.h"
#include "app/forms/options_resources.h"
#include "platform/ui/buttons.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/resources.h"

// Every radio button of both groups triggers the interlock, because a click in one group can free
// or block a button in the other.
CSurveyPage::CSurveyPage() : ui::PropertyPage(IDD_SURVEY_OPTIONS_PAGE) {
    for (int id : {IDC_SURVEY_REAL_TIME, IDC_SURVEY_POST_PROCESSING, IDC_SURVEY_STATIC, IDC_SURVEY_STOP_AND_GO,
                   IDC_SURVEY_CONTINUOUS})
        OnCommand(id, [this] { Interlock(); });
}

void CSurveyPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxRadio(dx, IDC_SURVEY_REAL_TIME, surveyMode);
    ui::DdxRadio(dx, IDC_SURVEY_STATIC, surveyType);
}

// Interlock reads the buttons' checks, so it runs after the base call has set the page up.
bool CSurveyPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Interlock();
    return true;
}

// Real time and static exclude each other: while one is checked the other is greyed, and choosing
// a different button in its group frees it again. The two permission flags only ever disable, and
// they come last so that they have the final word.
void CSurveyPage::Interlock() {
    auto checked = [this](int id) {
        auto* radio = ItemAs<ui::RadioButton>(id);
        return radio != nullptr && radio->GetCheck() == 1;
    };
    auto enable = [this](int id, bool on) {
        if (ui::Control* control = Item(id))
            control->Enable(on);
    };
    enable(IDC_SURVEY_REAL_TIME, !checked(IDC_SURVEY_STATIC));
    enable(IDC_SURVEY_STATIC, !checked(IDC_SURVEY_REAL_TIME));
    if (!continuousAllowed)
        enable(IDC_SURVEY_CONTINUOUS, false);
    if (!postProcessingAllowed)
        enable(IDC_SURVEY_POST_PROCESSING, false);
}

namespace {

// The strings must have consecutive ids in the order of the stored setting, because the list
// position is the value the exchange stores. Index 2 of the linear units is the string at
// IDS_LINEAR_UNITS_FIRST + 2.
void Fill(ui::ComboBox& box, int firstString, int count) {
    for (int i = 0; i < count; ++i)
        box.AddString(ui::LoadString(firstString + i));
}

} // namespace

CUnitsPage::CUnitsPage(bool hideArea) : ui::PropertyPage(IDD_UNITS_PAGE), hideArea_(hideArea) {}

void CUnitsPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_UNITS_LINEAR, linear_);
    ui::DdxControl(dx, IDC_UNITS_AREA, area_);
    ui::DdxControl(dx, IDC_UNITS_ANGLE, angle_);
    ui::DdxComboIndex(dx, IDC_UNITS_LINEAR, linearUnit);
    // With the area unit hidden its list stays empty, so skipping the exchange keeps areaUnit as
    // the caller set it.
    if (!hideArea_)
        ui::DdxComboIndex(dx, IDC_UNITS_AREA, areaUnit);
    ui::DdxComboIndex(dx, IDC_UNITS_ANGLE, angleFormat);
}

bool CUnitsPage::OnInitDialog() {
    // The lists are filled before the exchange selects the stored indexes.
    Attach(IDC_UNITS_LINEAR, linear_);
    Attach(IDC_UNITS_AREA, area_);
    Attach(IDC_UNITS_ANGLE, angle_);
    Fill(linear_, IDS_LINEAR_UNITS_FIRST, 3);
    Fill(angle_, IDS_ANGLE_FORMATS_FIRST, 2);
    if (hideArea_) {
        for (int id : {IDC_UNITS_AREA_LABEL, IDC_UNITS_AREA})
            if (ui::Control* control = Item(id))
                control->Show(false);
    } else {
        Fill(area_, IDS_AREA_UNITS_FIRST, 7);
    }
    return ui::PropertyPage::OnInitDialog();
}

// Gives the unit now selected in the list, even before an exchange has stored it in linearUnit.
// Without a created page or a selection it falls back to the stored value.
int CUnitsPage::CurrentLinearUnit() const {
    if (!IsPageCreated())
        return linearUnit;
    const int chosen = linear_.GetCurSel();
    return chosen >= 0 ? chosen : linearUnit;
}

CViewPage::CViewPage() : ui::PropertyPage(IDD_VIEW_PAGE) {}

void CViewPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxRadio(dx, IDC_VIEW_NORTH_UP, mapOrientation);
    ui::DdxControl(dx, IDC_VIEW_GNSS_STATUS, gnssStatus_);
    ui::DdxComboIndex(dx, IDC_VIEW_GNSS_STATUS, extendedGpsStatus);
    ui::DdxCheck(dx, IDC_VIEW_SHOW_ALTITUDE, showAltitude);
    ui::DdxCheck(dx, IDC_VIEW_RECORD_GPX, recordGpx);
}

bool CViewPage::OnInitDialog() {
    Attach(IDC_VIEW_GNSS_STATUS, gnssStatus_);
    // The order fixes the meaning of extendedGpsStatus: 0 is Basic and 1 is Extended. Both entries
    // must be present before the base call selects one.
    gnssStatus_.AddString(L"Basic");
    gnssStatus_.AddString(L"Extended");
    ui::PropertyPage::OnInitDialog();
    if (!courseUpAllowed)
        if (ui::Control* control = Item(IDC_VIEW_COURSE_UP))
            control->Enable(false);
    return true;
}

CStakeoutPrecisions::CStakeoutPrecisions() : ui::PropertyPage(IDD_STAKEOUT_PRECISIONS_PAGE) {}

void CStakeoutPrecisions::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxControl(dx, IDC_STAKEOUT_HORIZONTAL, edits_[0]);
    ui::DdxControl(dx, IDC_STAKEOUT_VERTICAL, edits_[1]);
    ui::DdxControl(dx, IDC_STAKEOUT_TOLERANCE, edits_[2]);
    ui::DdxText(dx, IDC_STAKEOUT_HORIZONTAL, values.horizontal);
    ui::DdxText(dx, IDC_STAKEOUT_VERTICAL, values.vertical);
    ui::DdxText(dx, IDC_STAKEOUT_TOLERANCE, values.tolerance);
}

void CStakeoutPrecisions::ShowUnitLabels() {
    const wchar_t* label = values.shownUnit == 0 ? L"m" : L"ft";
    for (int id : {IDC_STAKEOUT_HORIZONTAL_UNIT, IDC_STAKEOUT_VERTICAL_UNIT, IDC_STAKEOUT_TOLERANCE_UNIT})
        if (ui::Control* control = Item(id))
            control->SetText(label);
}

// Works out the display unit afresh on each visit, asking unitInForce when it is set and using
// distUnits otherwise, so a unit changed meanwhile takes effect. The conversion comes before the
// exchange and the labels, which both show its result.
bool CStakeoutPrecisions::OnSetActive() {
    ShowStakeoutValuesIn(values, unitInForce ? unitInForce() : distUnits);
    UpdateData(false);
    ShowUnitLabels();
    return ui::PropertyPage::OnSetActive();
}

// Values go back to metres on leaving, so between visits the members do not depend on the display
// unit. Controls and labels are rewritten to match the converted numbers.
bool CStakeoutPrecisions::OnKillActive() {
    // A value that does not parse keeps the page (the exchange says so) and converts nothing.
    if (!UpdateData(true))
        return false;
    StakeoutValuesToMetres(values);
    UpdateData(false);
    ShowUnitLabels();
    return true;
}

// A tap that opens the keyboard puts the focus in that edit and ends the handling here; other
// input goes on to the base page.
bool CStakeoutPrecisions::PreTranslateInput(const ui::InputEvent& event) {
    for (ui::Edit& edit : edits_) {
        // No guard against a second keyboard: each tap asks afresh.
        bool keyboardOpen = false;
        if (OpenKeyboardOnTap(event, edit, keyboardOpen) != 0) {
            edit.SetFocus();
            return true;
        }
    }
    return ui::PropertyPage::PreTranslateInput(event);
}

CVoiceSettingsPage::CVoiceSettingsPage() : ui::PropertyPage(IDD_VOICE_SETTINGS_PAGE) {}

void CVoiceSettingsPage::DoDataExchange(ui::DataExchange& dx) {
    ui::PropertyPage::DoDataExchange(dx);
    ui::DdxCheck(dx, IDC_VOICE_GUIDANCE, enabled);
}
