#include "app/forms/options_pages.h"

#include "app/forms/keyboard_tap.h"
#include "app/forms/options_resources.h"
#include "platform/ui/buttons.h"
#include "platform/ui/data_exchange.h"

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

bool CSurveyPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    Interlock();
    return true;
}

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

bool CStakeoutPrecisions::OnSetActive() {
    ShowStakeoutValuesIn(values, unitInForce ? unitInForce() : distUnits);
    UpdateData(false);
    ShowUnitLabels();
    return ui::PropertyPage::OnSetActive();
}

bool CStakeoutPrecisions::OnKillActive() {
    // A value that does not parse keeps the page (the exchange says so) and converts nothing.
    if (!UpdateData(true))
        return false;
    StakeoutValuesToMetres(values);
    UpdateData(false);
    ShowUnitLabels();
    return true;
}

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
